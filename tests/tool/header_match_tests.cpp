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

std::vector<column_choice> choices(std::vector<std::string> values) {
  return eurox::parse_column_choices(values);
}

TEST(ColumnSpecs, ListsMayBeRepeatedAndNamesKeepTheirBlanks) {
  EXPECT_EQ(choices({"3,Betrag", "Saldo nach Buchung", "3"}),
            (std::vector<column_choice>{{"", 3}, {"Betrag", 0}, {"Saldo nach Buchung", 0}}));
  EXPECT_EQ(choices({"2024"}), (std::vector<column_choice>{{"", 2024}}));
  EXPECT_EQ(choices({"Währung"}), (std::vector<column_choice>{{"Währung", 0}}));
  EXPECT_TRUE(eurox::any_by_name(choices({"1,x"})));
  EXPECT_FALSE(eurox::any_by_name(choices({"1,2"})));
}

TEST(ColumnSpecs, BadItemsAreRefusedNamingTheOption) {
  for (const char* bad : {"", "1,,2", "Betrag,", "0", "99999999999999999999999"}) {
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
  EXPECT_EQ(eurox::unreached_columns_message(choices({"2,7,Betrag,9"}), 5),
            "--columns 7, 9: no record reached that column (the widest had 5)");
  EXPECT_EQ(eurox::unreached_columns_message(choices({"2,5"}), 5), "");
}

struct match_case {
  const char* name;
  std::vector<std::string> cells;
  std::vector<std::string> columns;
  outcome kind;
  std::vector<std::size_t> found;  // when found
  std::string error = {};          // when an error
};

class HeaderMatch : public ::testing::TestWithParam<match_case> {};

TEST_P(HeaderMatch, FindsTheColumnsOrSaysWhy) {
  const header_match match = eurox::match_header(GetParam().cells, choices(GetParam().columns));
  EXPECT_EQ(match.kind, GetParam().kind);
  EXPECT_EQ(match.columns, GetParam().found);
  EXPECT_EQ(match.error, GetParam().error);
}

const std::vector<std::string> kHeader{"Buchungstag", "Valuta", "Betrag", "Währung",
                                       "Saldo nach Buchung"};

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

TEST(ClosestRecord, NamesWhatWasAskedAndTheRecordThatCameClosest) {
  const std::vector<column_choice> asked = choices({"Buchungstag,Betrag"});
  const std::vector<std::vector<std::string>> records{
      {"Konto", "DE12"}, {"Buchungstag", "Valuta", "Betrag (EUR)"}, {"Saldo", "1.234,56"}, {}};
  eurox::closest_record closest;
  EXPECT_EQ(closest.message(asked, 0),
            "no record among the first 0 holds every column asked for ('Buchungstag', 'Betrag')");
  for (std::size_t i = 0; i < records.size(); ++i) {
    closest.offer(i + 1, records[i], eurox::match_header(records[i], asked));
  }
  EXPECT_EQ(closest.message(asked, 4),
            "no record among the first 4 holds every column asked for ('Buchungstag', "
            "'Betrag'); closest is record 2, without 'Betrag': 'Buchungstag', 'Valuta', "
            "'Betrag (EUR)'");
}

TEST(ClosestRecord, OnATieTheWiderRecordThenTheEarlierWins) {
  const std::vector<column_choice> asked = choices({"Betrag"});
  eurox::closest_record closest;
  const std::vector<std::vector<std::string>> records{{"a"}, {"b", "c\u00A0"}, {"d", "e"}};
  for (std::size_t i = 0; i < records.size(); ++i) {
    closest.offer(i + 1, records[i], eurox::match_header(records[i], asked));
  }
  EXPECT_EQ(closest.message(asked, 3),
            "no record among the first 3 holds every column asked for ('Betrag'); closest is "
            "record 2, without 'Betrag': 'b', 'c<U+00A0>'");
}

}  // namespace
