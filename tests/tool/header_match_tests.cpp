// --columns values, and the record that is the header for them.
#include "csv/header_match.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/column_list.hpp"
#include "common/tool_error.hpp"
#include "csv/column_choice.hpp"
#include "param_name.hpp"

namespace {

using eurox::column_choice;
using eurox::header_match;
using outcome = header_match::outcome;

// Each string stands for one --columns value and may list several items between commas. Taking the
// vector by value lets a test pass a braced list. A refused item leaves as a usage_error, which
// BadItemsAreRefusedNamingTheOption relies on.
std::vector<column_choice> choices(std::vector<std::string> values) {
  return eurox::parse_column_choices(values);
}

TEST(ColumnSpecs, ListsMayBeRepeatedAndNamesKeepTheirBlanks) {
  // The second 3 adds nothing, and the choices keep the order of first mention. A plain number has
  // an empty name and its 1-based column; a name has column 0, which no real column uses.
  EXPECT_EQ(choices({"3,Betrag", "Saldo nach Buchung", "3"}),
            (std::vector<column_choice>{{"", 3}, {"Betrag", 0}, {"Saldo nach Buchung", 0}}));
  // Digits alone are a column number even when they look like a year. The quoted "2024" in the
  // next test but one is how a header cell of that name is asked for.
  EXPECT_EQ(choices({"2024"}), (std::vector<column_choice>{{"", 2024}}));
  EXPECT_EQ(choices({"Währung"}), (std::vector<column_choice>{{"Währung", 0}}));
  // One name among the numbers is enough.
  EXPECT_TRUE(eurox::any_by_name(choices({"1,x"})));
  EXPECT_FALSE(eurox::any_by_name(choices({"1,2"})));
}

TEST(ColumnSpecs, RangesKeepTheirTextAndOtherDashesAreNames) {
  // An open range such as 4- stores this value as its end, since the width of the records is not
  // known while the option is parsed.
  constexpr std::size_t kLast = column_choice::kLastColumn;
  // Even 1-1 stays a range with its text, unlike a plain 1, which has an empty name. The text has
  // to survive because a header cell may be named just like it.
  EXPECT_EQ(
      choices({"4-19,2", "4-", "1-1"}),
      (std::vector<column_choice>{{"4-19", 4, 19}, {"", 2, 0}, {"4-", 4, kLast}, {"1-1", 1, 1}}));
  // A range needs digits right before the dash, and only digits or nothing after it. Blanks around
  // the dash are enough to make the item a name, and both column fields then stay 0.
  for (const char* name : {"-5", "a-b", "4-x", "4--5", "Soll-Haben", "4 - 5"}) {
    EXPECT_EQ(choices({name}), (std::vector<column_choice>{{name, 0, 0}})) << name;
  }
  // Ranges carry their text in the name field, yet they do not count as names, so a non-empty name
  // alone does not tell the two apart.
  EXPECT_FALSE(eurox::any_by_name(choices({"1-3,5-"})));
}

// A name quoted as a CSV cell is one name, whatever it holds.
TEST(ColumnSpecs, QuotedNamesHoldCommasQuotesAndDigits) {
  // The comma inside the quotes does not split the item, while the one after the closing quote
  // does.
  EXPECT_EQ(
      choices({"\"Donorregister, vastgelegde keuze (x 1 000)\",Jaar"}),
      (std::vector<column_choice>{{"Donorregister, vastgelegde keuze (x 1 000)", 0}, {"Jaar", 0}}));
  // A doubled quote stands for one quote, and the quotes turn 2024 from a number into a name. The
  // unquoted 3 beside them is still a number.
  EXPECT_EQ(choices({"3,\"Der \"\"Wert\"\"\",\"2024\""}),
            (std::vector<column_choice>{{"", 3}, {"Der \"Wert\"", 0}, {"2024", 0}}));
  // Repeats are dropped for quoted names as for numbers.
  EXPECT_EQ(choices({"\"a,b\"", "\"a,b\""}), (std::vector<column_choice>{{"a,b", 0}}));
  // A quote inside a name that does not begin with one is the name's.
  EXPECT_EQ(choices({"5\" Rohr"}), (std::vector<column_choice>{{"5\" Rohr", 0}}));
}

TEST(ColumnSpecs, NumbersAndRangesMakeOneSet) {
  // Choices count from 1 and the set from 0: 2 sets index 1, 4-6 sets indexes 3 to 5, and 9-
  // becomes all_from 8. The 5 lies within 4-6 already and changes nothing.
  const eurox::column_set set = eurox::numbered_columns(choices({"2,4-6,9-,5"}));
  EXPECT_EQ(set.listed, (std::vector<bool>{false, true, false, true, true, true}));
  EXPECT_EQ(set.all_from, 8u);
  // Twelve columns take in the gap at indexes 6 and 7, which lie past the end of listed but before
  // all_from, and must be answered with false.
  for (std::size_t column = 0; column < 12; ++column) {
    const bool expected = column == 1 || (column >= 3 && column <= 5) || column >= 8;
    EXPECT_EQ(set.contains(column), expected) << column;
  }
  // Without an open range, a column far beyond the listed ones is not in the set.
  EXPECT_FALSE(eurox::numbered_columns(choices({"3"})).contains(1'000'000));
}

TEST(ColumnSpecs, BadItemsAreRefusedNamingTheOption) {
  // Refused are empty items, column 0, ranges that run downwards, numbers too large, quotes left
  // open, text after a closing quote and an empty quoted name. 99999999999 would fit in 64 bits,
  // so the limit on a column is lower than that.
  for (const char* bad :
       {"", "1,,2", "Betrag,", "0", "99999999999999999999999", "5-3", "0-3", "3-0", "1-99999999999",
        "\"a", "\"a\"b", "\"\"", "\"a\",", "\"a\"\"", "x,\"a,b"}) {
    // The inner catch looks at the text and throws again, because EXPECT_THROW checks the type
    // alone and fails if the exception does not reach it.
    EXPECT_THROW(
        {
          try {
            choices({bad});
          } catch (const eurox::usage_error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("--columns")) << e.what();
            throw;
          }
        },
        eurox::usage_error)
        << bad;
  }
}

TEST(ColumnSpecs, UnreachedNumbersAreListed) {
  // With 5 as the widest record, 2 was reached and 7 and 9 were not. Betrag is left out since a
  // name has no number to reach.
  EXPECT_EQ(eurox::unreached_columns_message(choices({"2,7,Betrag,9"}), 5),
            "--columns 7, 9: no record reached every column given (the widest had 5)");
  // A column equal to the widest count is reached, and an empty message means there is nothing to
  // report.
  EXPECT_EQ(eurox::unreached_columns_message(choices({"2,5"}), 5), "");
  // The wording changes to "that column" when a single number was the whole request; a lone range
  // such as 4-9 below keeps the general wording.
  EXPECT_EQ(eurox::unreached_columns_message(choices({"7"}), 5),
            "--columns 7: no record reached that column (the widest had 5)");
  // A range is reached when its last column is; one to the last column when
  // its first is.
  EXPECT_EQ(eurox::unreached_columns_message(choices({"2-5,6-,5-"}), 5),
            "--columns 6-: no record reached every column given (the widest had 5)");
  EXPECT_EQ(eurox::unreached_columns_message(choices({"4-9"}), 5),
            "--columns 4-9: no record reached every column given (the widest had 5)");
}

// Cases are filled by position, so the order of the fields matters. The last three have defaults,
// and a case without an error or a sign column can stop after found.
struct match_case {
  const char* name;
  std::vector<std::string> cells;
  std::vector<std::string> columns;
  outcome kind;
  // Indexes from 0, ascending and without repeats, whatever the order asked for: "5,Buchungstag"
  // gives 0 and 4. Error texts count columns from 1.
  std::vector<std::size_t> found;  // when found
  std::string error = {};          // when an error
  // Empty means that no sign column is asked for, so an empty value of the option cannot be
  // expressed as a case here.
  std::string sign = {};           // the sign column asked for, if any
  std::size_t sign_column = 0;     // when found with one
};

// Records, Ranges and SignColumn all run through this one fixture, so a change to the test body
// applies to the three sets.
class HeaderMatch : public ::testing::TestWithParam<match_case> {};

TEST_P(HeaderMatch, FindsTheColumnsOrSaysWhy) {
  const match_case& c = GetParam();
  // The vector is a named local because match_header gets a pointer to its first element, which
  // must live through the call. Only that first choice is used, so a case's sign should hold one
  // item.
  const std::vector<column_choice> sign =
      c.sign.empty() ? std::vector<column_choice>{} : choices({c.sign});
  const header_match match =
      eurox::match_header(c.cells, choices(c.columns), sign.empty() ? nullptr : &sign.front());
  // Kind, columns and error are compared for each outcome, so a match that is not found must leave
  // columns empty, and one that is no error must leave error empty.
  EXPECT_EQ(match.kind, c.kind);
  EXPECT_EQ(match.columns, c.found);
  EXPECT_EQ(match.error, c.error);
  // The sign column is compared only where it means something: one was asked for and the record
  // was accepted.
  if (!c.sign.empty() && c.kind == outcome::found) {
    EXPECT_EQ(match.sign_column, c.sign_column);
  }
}

// Five cells, so 5 is the last valid column number; the cases with 99, 4-9, 7- and 6 depend on
// that width.
const std::vector<std::string> kHeader{"Buchungstag", "Valuta", "Betrag", "Währung",
                                       "Saldo nach Buchung"};

// A missing name makes the record no header, so a later one may still match, while a number past
// the end is an error once the names are there. Case and outer blanks are ignored only if no cell
// matches exactly: "betrag", "Betrag" gives index 1, but "BETRAG", "betrag" is ambiguous.
INSTANTIATE_TEST_SUITE_P(
    Records, HeaderMatch,
    ::testing::Values(
        match_case{"ExactNames", kHeader, {"Betrag,Saldo nach Buchung"}, outcome::found, {2, 4}},
        match_case{"NamesAndNumbers", kHeader, {"5,Buchungstag"}, outcome::found, {0, 4}},
        match_case{"SameColumnTwice", kHeader, {"3,Betrag"}, outcome::found, {2}},
        match_case{"CaseAndLatin1Letters", kHeader, {"WÄHRUNG, betrag "}, outcome::found, {2, 3}},
        match_case{"ByteOrderMarkIsNoPartOfTheName",
                   {"\xEF\xBB\xBF"
                    "Buchungstag",
                    "Betrag"},
                   {"Buchungstag"},
                   outcome::found,
                   {0}},
        match_case{"ExactWinsOverCase", {"betrag", "Betrag"}, {"Betrag"}, outcome::found, {1}},
        match_case{"NumbersOnlyTakeTheFirstRecord", kHeader, {"1,2"}, outcome::found, {0, 1}},
        match_case{"AccountLineIsNoHeader",
                   {"Kontonummer", "DE12 3456"},
                   {"Buchungstag,Betrag"},
                   outcome::not_header,
                   {}},
        match_case{"PartlyThereIsNoHeader", kHeader, {"Betrag,Umsatz"}, outcome::not_header, {}},
        match_case{"DuplicateName",
                   {"Datum", "Betrag", "Text", "Betrag"},
                   {"Betrag"},
                   outcome::error,
                   {},
                   "--columns: the header holds 'Betrag' in columns 2 and 4; give the number "
                   "of the one to read"},
        match_case{"CaseAloneIsAmbiguous",
                   {"BETRAG", "betrag"},
                   {"Betrag"},
                   outcome::error,
                   {},
                   "--columns: the header holds 'Betrag' in columns 1 ('BETRAG') and 2 "
                   "('betrag'); give the number of the one to read"},
        match_case{"NumberPastTheLastColumn",
                   kHeader,
                   {"Betrag,99"},
                   outcome::error,
                   {},
                   "--columns 99: the header has only 5 columns"}),
    test_names::param_name);

// An open range ends at the header's width, so 4- gives indexes 3 and 4, but 7- begins past column
// 5 and is an error. A closed range must fit as a whole: 4-9 is refused although columns 4 and 5
// exist.
INSTANTIATE_TEST_SUITE_P(
    Ranges, HeaderMatch,
    ::testing::Values(
        match_case{"RangeOfNumbers", kHeader, {"2-4"}, outcome::found, {1, 2, 3}},
        match_case{"ToTheHeadersLastColumn", kHeader, {"4-"}, outcome::found, {3, 4}},
        match_case{"MixedWithNamesAndNumbers",
                   kHeader,
                   {"Buchungstag,4-", "2"},
                   outcome::found,
                   {0, 1, 3, 4}},
        // A header cell named as the range was typed is that one column.
        match_case{"HeaderCellNamedAsTheRangeWins",
                   {"Jahr", "1-2", "2010-2019"},
                   {"1-2", "2010-2019"},
                   outcome::found,
                   {1, 2}},
        match_case{"RangeNeedsNoHeaderCell", {"Konto", "DE12"}, {"1-2"}, outcome::found, {0, 1}},
        match_case{"RangePastTheLastColumn",
                   kHeader,
                   {"4-9"},
                   outcome::error,
                   {},
                   "--columns 4-9: the header has only 5 columns"},
        match_case{"RangeToTheLastFromPastIt",
                   kHeader,
                   {"7-"},
                   outcome::error,
                   {},
                   "--columns 7-: the header has only 5 columns"}),
    test_names::param_name);

// The sign column is one more name the header must hold, and no column read.
INSTANTIATE_TEST_SUITE_P(
    SignColumn, HeaderMatch,
    ::testing::Values(
        match_case{"ByName", kHeader, {"Betrag"}, outcome::found, {2}, {}, "währung", 3},
        match_case{"ByNumber", kHeader, {"3"}, outcome::found, {2}, {}, "2", 1},
        match_case{"ItsNameIsNeededForTheHeader",
                   kHeader,
                   {"Betrag"},
                   outcome::not_header,
                   {},
                   {},
                   "Soll/Haben"},
        match_case{"NumberPastTheLastColumn",
                   kHeader,
                   {"Betrag"},
                   outcome::error,
                   {},
                   "--sign-column 6: the header has only 5 columns",
                   "6"},
        match_case{"NameHeldTwice",
                   {"Betrag", "S/H", "S/H"},
                   {"Betrag"},
                   outcome::error,
                   {},
                   "--sign-column: the header holds 'S/H' in columns 2 and 3; give the number "
                   "of the one to read",
                   "S/H"},
        match_case{"ReadByColumnsToo",
                   kHeader,
                   {"2-"},
                   outcome::error,
                   {},
                   "--sign-column 'Währung': column 4 is read by --columns too; the sign "
                   "column must be another",
                   "Währung"}),
    test_names::param_name);

// A record keeps the cells that can decide, a bounded number however many
// it has, and decides as if it held them all.
TEST(HeaderRecord, KeepsABoundedNumberOfCellsAndDecidesAsWithAll) {
  constexpr std::size_t kListed = eurox::kMostListedCells;
  const std::vector<column_choice> asked = choices({"Betrag,2-3"});
  eurox::header_record record(asked, nullptr);
  constexpr std::size_t kWide = 1'000'000;
  // Only the cell at index 7 has text; the rest are empty, so the counts below can tell position,
  // content and storage apart.
  for (std::size_t i = 0; i < kWide; ++i) {
    record.add(i == 7 ? "x" : "");
  }
  EXPECT_EQ(record.cells(), kWide);
  // Counted up to the last cell with text: index 7 gives 8, although just one cell is filled.
  EXPECT_EQ(record.filled_cells(), 8u);
  EXPECT_EQ(record.texts_held(), kListed);
  // No cell holds Betrag, and the range alone cannot make the record a header.
  EXPECT_EQ(eurox::match_header(record, asked).kind, outcome::not_header);

  // Many cells that hold a name but for case: an exact one after them wins.
  record.clear();
  // These match Betrag only once the blank and the case are ignored. There are more of them than a
  // record keeps, so the exact cell added next comes after that limit.
  for (std::size_t i = 0; i < 3 * kListed; ++i) {
    record.add(" BETRAG");
  }
  record.add("Betrag");
  // The bound leaves room for kListed cells to show in a message, kListed that match but for case,
  // and the one exact match.
  EXPECT_LE(record.texts_held(), 2 * kListed + 1);
  const header_match found = eurox::match_header(record, asked);
  EXPECT_EQ(found.kind, outcome::found);
  // The range 2-3 gives indexes 1 and 2. Betrag is at 3 * kListed, its true position among all
  // cells added, not among those held.
  EXPECT_EQ(found.columns, (std::vector<std::size_t>{1, 2, 3 * kListed}));

  // A name held more often than is listed: the first and how many more.
  record.clear();
  for (std::size_t i = 0; i < kListed + 5; ++i) {
    record.add("Betrag");
  }
  EXPECT_EQ(record.texts_held(), 2 * kListed);
  // Builds the expected "1, 2, ..." up to kListed. The five columns beyond it appear only as the
  // count at the end of the message.
  std::string columns;
  for (std::size_t column = 1; column <= kListed; ++column) {
    columns += (column == 1 ? "" : ", ") + std::to_string(column);
  }
  EXPECT_EQ(eurox::match_header(record, asked).error,
            "--columns: the header holds 'Betrag' in columns " + columns +
                " and 5 more; give the number of the one to read");
}

TEST(ClosestRecord, NamesWhatWasAskedAndTheRecordThatCameClosest) {
  const std::vector<column_choice> asked = choices({"Buchungstag,Betrag"});
  const std::vector<std::vector<std::string>> records{
      {"Konto", "DE12"}, {"Buchungstag", "Valuta", "Betrag (EUR)"}, {"Saldo", "1.234,56"}, {}};
  eurox::closest_record closest;
  // Before any record is offered, the message ends after the names asked for, without a closest
  // record.
  EXPECT_EQ(closest.message(asked, 0),
            "no record among the first 0 holds every column asked for ('Buchungstag', 'Betrag')");
  // Records are numbered from 1 in messages, hence i + 1. The last record has no cells at all and
  // must be accepted by offer too.
  for (std::size_t i = 0; i < records.size(); ++i) {
    closest.offer(i + 1, records[i], eurox::match_header(records[i], asked));
  }
  // Record 2 holds one of the two names. 'Betrag (EUR)' does not count as Betrag, since a cell
  // must match as a whole, so Betrag is the one reported missing.
  EXPECT_EQ(closest.message(asked, 4),
            "no record among the first 4 holds every column asked for ('Buchungstag', "
            "'Betrag'); closest is record 2, without 'Betrag': 'Buchungstag', 'Valuta', "
            "'Betrag (EUR)'");
}

TEST(ClosestRecord, AsksForTheSignColumnToo) {
  const std::vector<column_choice> asked = choices({"Betrag"});
  const std::vector<column_choice> sign = choices({"Soll/Haben"});
  const std::vector<std::string> record{"Datum", "Betrag"};
  eurox::closest_record closest;
  // The same sign choice goes to match_header and to message. The record holds Betrag, so it fails
  // on the sign column alone, and that name is listed after the others.
  closest.offer(1, record, eurox::match_header(record, asked, &sign.front()));
  EXPECT_EQ(closest.message(asked, 1, &sign.front()),
            "no record among the first 1 holds every column asked for ('Betrag', "
            "'Soll/Haben'); closest is record 1, without 'Soll/Haben': 'Datum', 'Betrag'");
}

TEST(ClosestRecord, OnATieTheWiderRecordThenTheEarlierWins) {
  const std::vector<column_choice> asked = choices({"Betrag"});
  eurox::closest_record closest;
  // None holds Betrag. The record of two cells replaces the one of a single cell offered before
  // it, and the third, just as wide, does not replace the second.
  const std::vector<std::vector<std::string>> records{{"a"}, {"b", "c\u00A0"}, {"d", "e"}};
  for (std::size_t i = 0; i < records.size(); ++i) {
    closest.offer(i + 1, records[i], eurox::match_header(records[i], asked));
  }
  // The no-break space after c is spelled out as <U+00A0>, because printed as it is it could not
  // be told from a blank.
  EXPECT_EQ(closest.message(asked, 3),
            "no record among the first 3 holds every column asked for ('Betrag'); closest is "
            "record 2, without 'Betrag': 'b', 'c<U+00A0>'");
}

}  // namespace
