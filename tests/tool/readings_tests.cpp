// The readings of a field (checked, --lenient, --strict, the dot notation)
// end to end: the table of docs/format.md, which users read, is the table the
// tool is held to; the checked reading's messages; and the module's own facts (its
// euro byte, the host's letters) in the tool's checks and length count.
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "run_eurox.hpp"
#include "tool_case.hpp"

namespace eurox_test {
namespace {

struct reading_row {
  std::string field;
  std::vector<std::string> readings;  // one a reading of the table's head
};

// The table: its readings (the options of each: none for the checked
// reading, "--lenient", "--notation dot"), and its rows.
struct reading_table {
  std::vector<std::vector<std::string>> readings;
  std::vector<reading_row> rows;
};

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void append_utf8(std::string& out, std::uint32_t point) {
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (point >> 6)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// "1<U+00A0>234,56" as the bytes it stands for.
std::string field_of(const std::string& shown) {
  std::string field;
  for (std::size_t at = 0; at < shown.size();) {
    if (shown.compare(at, 3, "<U+") == 0) {
      const std::size_t close = shown.find('>', at);
      append_utf8(field, static_cast<std::uint32_t>(
                             std::stoul(shown.substr(at + 3, close - at - 3), nullptr, 16)));
      at = close + 1;
    } else {
      field.push_back(shown[at++]);
    }
  }
  return field;
}

// The cells of a table line "| a | b |".
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t from = 1; from < line.size();) {
    const std::size_t bar = line.find('|', from);
    cells.push_back(trimmed(line.substr(from, bar - from)));
    from = bar + 1;
  }
  return cells;
}

// "Checked" is the reading without options; "`--notation dot`" has them.
std::vector<std::string> options_of(const std::string& head) {
  std::vector<std::string> options;
  if (head == "Checked") {
    return options;
  }
  std::string words = head.substr(1, head.size() - 2);
  for (std::size_t from = 0; from < words.size();) {
    const std::size_t blank = std::min(words.find(' ', from), words.size());
    options.push_back(words.substr(from, blank - from));
    from = blank + 1;
  }
  return options;
}

// The table between the markers: | Field | Checked | `--lenient` | ... | Why |
reading_table documented_readings() {
  const std::string doc = read_file(source_path("docs/format.md"));
  const std::size_t begin = doc.find("<!-- readings: begin -->");
  const std::size_t end = doc.find("<!-- readings: end -->");
  reading_table table;
  if (begin == std::string::npos || end == std::string::npos) {
    return table;
  }
  std::size_t at = doc.find('\n', begin) + 1;
  while (at < end) {
    const std::size_t line_end = doc.find('\n', at);
    const std::string line = doc.substr(at, line_end - at);
    at = line_end + 1;
    if (line.starts_with("| Field |")) {
      const std::vector<std::string> head = cells_of(line);
      for (std::size_t column = 1; column + 1 < head.size(); ++column) {
        table.readings.push_back(options_of(head[column]));
      }
      continue;
    }
    if (!line.starts_with("| `")) {
      continue;  // the head's rule
    }
    const std::vector<std::string> cells = cells_of(line);
    reading_row row;
    row.field = field_of(cells.at(0).substr(1, cells.at(0).size() - 2));
    for (std::size_t reading = 0; reading < table.readings.size(); ++reading) {
      row.readings.push_back(cells.at(reading + 1));
    }
    table.rows.push_back(row);
  }
  return table;
}

// Every field of the table, read one per line in each reading, gives the
// table's value, "refused" (with its message on that line) or "missing".
TEST(Readings, AreTheTableOfTheFormatPage) {
  const reading_table table = documented_readings();
  const std::vector<reading_row>& rows = table.rows;
  ASSERT_FALSE(rows.empty()) << "no table between the readings markers of docs/format.md";
  ASSERT_GE(table.readings.size(), 3u);
  std::string input;
  for (const reading_row& row : rows) {
    input += row.field + "\n";
  }
  for (std::size_t reading = 0; reading < table.readings.size(); ++reading) {
    std::vector<std::string> args{"read",    "--refused",      "refused", "--missing",
                                  "missing", "--max-messages", "0"};
    const std::vector<std::string>& options = table.readings[reading];
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(options.empty() ? "checked" : options[0]);
    const run_result r = run_eurox(args, input);
    bool any_refused = false;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].field);
      const std::size_t line_end = r.out.find('\n', line_start);
      ASSERT_NE(line_end, std::string::npos) << "output ends early: " << r.out;
      const std::string& expected = rows[i].readings[reading];
      EXPECT_EQ(r.out.substr(line_start, line_end - line_start), expected);
      line_start = line_end + 1;
      const bool refused = expected == "refused";
      any_refused |= refused;
      const std::string place = "<stdin>:" + std::to_string(i + 1) + ": ";
      EXPECT_EQ(r.err.starts_with(place) || r.err.find("\n" + place) != std::string::npos, refused)
          << r.err;
    }
    EXPECT_EQ(line_start, r.out.size());
    EXPECT_EQ(r.exit_status, any_refused ? 1 : 0);
  }
}

class ReadingTest : public ::testing::TestWithParam<tool_case> {};

TEST_P(ReadingTest, GivesTheExpectedOutputMessagesAndStatus) {
  expect_run(GetParam());
}

// The checked reading says why it refused a field and what the module
// itself reads from it, as --lenient would.
INSTANTIATE_TEST_SUITE_P(
    CheckedMessages, ReadingTest,
    ::testing::Values(
        tool_case{"DecimalPoint",
                  {},
                  "370.00\n80,00\n-5.00\n",
                  ".\n80\n.\n",
                  "<stdin>:1: 370.00: a '.' before two digits is a decimal point, not a group "
                  "mark; --lenient reads 37000\n"
                  "<stdin>:3: -5.00: a '.' before two digits is a decimal point, not a group "
                  "mark; --lenient reads -500\n"
                  "eurox: 2 of 3 fields refused: 2 \xC3\x97 a '.' before two digits is a decimal "
                  "point, not a group mark\n",
                  1},
        tool_case{"DateAndEnglishForm",
                  {},
                  "31.12.2024\n1,234.56\n0.123\n",
                  ".\n.\n.\n",
                  "<stdin>:1: 31.12.2024: a date, not a number; --lenient reads 31122024\n"
                  "<stdin>:2: 1,234.56: a ',' before a '.': the English form, ',' groups "
                  "thousands and '.' marks the decimals; --lenient reads 1.23456\n"
                  "<stdin>:3: 0.123: a '.' after a lone 0 is a decimal point, not a group mark; "
                  "--lenient reads 123\n",
                  1,
                  true},
        // The module refuses this one as well; the message says both.
        tool_case{"LenientRefusesItToo",
                  {},
                  "1,234,567\n",
                  ".\n",
                  "<stdin>:1: 1,234,567: more than one ',': the English form groups thousands by "
                  "','; --lenient refuses it too (text is not a number)\n",
                  1,
                  true},
        tool_case{"NoDigitsIsNoMissingValue",
                  {},
                  ". \n€\n\n",
                  ".\n.\n.\n",
                  "<stdin>:1: . : no digits to read; --lenient reads the missing value\n"
                  "<stdin>:2: \xE2\x82\xAC: no digits to read; --lenient reads the missing "
                  "value\n",
                  1,
                  true},
        // Fields of other characters are the module's to refuse, with its status.
        tool_case{"TextIsTheModulesToRefuse",
                  {},
                  "Nr. 5\n",
                  ".\n",
                  "<stdin>:1: 0x8000A008: text is not a number: Nr. 5\n",
                  1,
                  true},
        tool_case{"RewritesOnlyWhereDigitsStay",
                  {},
                  "EUR\n€ EUR\n5 EURO\n",
                  ".\n.\n.\n",
                  "<stdin>:1: 0x8000A008: text is not a number: EUR (the letters EUR are not "
                  "read",
                  1,
                  true},
        tool_case{"TrailingMinusStaysBehindTheEuroSign", {}, "€ 9,90-\n", "-9.9\n"},
        tool_case{"CurrencyAndTrailingMinus", {}, "1.234,56- EUR\n(5) €\n", "-1234.56\n-5\n"},
        // A no-break space after the number is a blank, as one from a payment
        // export is meant; one before letters leaves the field the module's.
        tool_case{"NoBreakSpaceAtTheEndIsABlank",
                  {},
                  "1\xC2\xA0"
                  "234,56\xC2\xA0\n",
                  "1234.56\n"},
        tool_case{"NoBreakSpaceBeforeLettersStays",
                  {},
                  "1\xC2\xA0"
                  "234,56\xC2\xA0x\n",
                  ".\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 1<U+00A0>234,56<U+00A0>x",
                  1,
                  true},
        tool_case{"Latin1NoBreakSpace",
                  {"--input-encoding", "ISO-8859-1"},
                  "1\xA0"
                  "234,56\n",
                  "1234.56\n"},
        // --raw shows the module's own answer, as --lenient reads: no rewrite,
        // no check.
        tool_case{"RawReadsLeniently",
                  {"--raw"},
                  "-5.00\n1.234,56-\n",
                  "0x00000000 0xC07F400000000000 8\n0x00000000 0x40934A3D70A3D70A 8\n",
                  "eurox: warning: 2 fields were read although no plain European number",
                  0,
                  true}),
    test_names::param_name);

// The forms of number_form end to end: a currency not named, --currency,
// the input's encoding of the signs, U+2212 in a host that lacks it, the dot
// notation's refusals, and the options that the checked reading alone takes.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadingTest,
    ::testing::Values(
        tool_case{"CurrencyNotNamed",
                  {},
                  "2 500,00 kr\n",
                  ".\n",
                  "<stdin>:1: 2 500,00 kr: a currency other than the euro; --currency NOK, SEK or "
                  "EEK reads it; --lenient refuses it too (text is not a number)\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 a currency other than the euro; "
                  "--currency NOK, SEK or EEK reads it\n",
                  1},
        tool_case{"CurrencyNamedAndTheEuroNot",
                  {"--currency", "SEK"},
                  "2\xC2\xA0"
                  "500,00\xC2\xA0kr\n\xE2\x82\xAC"
                  "5\n",
                  "2500\n.\n",
                  "<stdin>:2: \xE2\x82\xAC"
                  "5: a currency other than SEK; --currency EUR reads it; --lenient reads 5\n",
                  1,
                  true},
        tool_case{
            "CurrenciesAsAList", {"--currency", "sek, EUR"}, "5 kr\n5 \xE2\x82\xAC\n", "5\n5\n"},
        // The symbols are looked for as the input writes them: 'ł' is 0xB3 in
        // ISO-8859-2.
        tool_case{"SymbolInTheInputsEncoding",
                  {"--input-encoding", "ISO-8859-2", "--currency", "PLN"},
                  "1 234,56 z\xB3\n",
                  "1234.56\n"},
        tool_case{"MinusSignTheHostLacks",
                  {"--encoding", "ISO-8859-1"},
                  "\xE2\x88\x92"
                  "5\n",
                  "-5\n"},
        tool_case{"DotNotationRefusesTheEuropeanForm",
                  {"--notation", "dot"},
                  "1.234,56\nNr. 5\n1,234.50\n",
                  ".\n.\n1234.5\n",
                  "<stdin>:1: 1.234,56: a ',' after the decimal '.': the European form, '.' groups "
                  "thousands and ',' marks the decimals; --lenient reads 1234.56\n"
                  "<stdin>:2: Nr. 5: no number of the dot notation; --lenient refuses it too (text "
                  "is not a number)\n",
                  1,
                  true},
        tool_case{"UnknownCurrency",
                  {"--currency", "XYZ"},
                  "5\n",
                  "",
                  "eurox: --currency: \"XYZ\" is no ISO 4217 currency code",
                  2,
                  true},
        tool_case{"CurrencyIsTheCheckedReadings",
                  {"--currency", "SEK", "--strict"},
                  "5\n",
                  "",
                  "eurox: --currency is the checked reading's; it cannot be combined with --strict",
                  2,
                  true},
        tool_case{
            "DotNotationIsTheCheckedReadings",
            {"--notation", "dot", "--raw"},
            "5\n",
            "",
            "eurox: --notation dot is the checked reading's; it cannot be combined with --raw",
            2,
            true}),
    test_names::param_name);

const std::string kThirtyTwoDigits = "12345678901234567890123456789012";

// The euro byte, and the letters whose upper case is it, are the module's:
// the tool's checks and its count of a field's length follow them.
INSTANTIATE_TEST_SUITE_P(
    ModuleFacts, ReadingTest,
    ::testing::Values(
        // The host hands the module no "debug" option: U+20AC stays the euro sign.
        tool_case{"LowerCaseOptionNameChangesNothing",
                  {"--strict", "--option", "debug=EURO=A4"},
                  "€5\n",
                  "5\n"},
        // The module takes the blanks out of the value: the euro byte is 0xA4.
        tool_case{"BlanksInTheOverride",
                  {"--strict", "--option", "DEBUG=EURO = A4"},
                  "¤5\n€5\n",
                  "5\n.\n",
                  "<stdin>:2: not a plain European number: '€' is not part of a plain number: €5\n",
                  1,
                  true},
        tool_case{"BlanksInTheOverrideAsTheModuleReads",
                  {"--lenient", "--option", "DEBUG=EURO = A4"},
                  "¤5\n€5\n¤" + kThirtyTwoDigits + "\n",
                  "5\n.\n1.2345678901234567e+31\n",
                  "<stdin>:2: 0x8000A008: text is not a number: €5\n",
                  1,
                  true},
        // UTF-8 has no one-byte euro sign: the module takes 'E', and 'e' by the
        // host's tables.
        tool_case{"LetterForTheEuroSignIsNotCounted",
                  {"--encoding", "UTF-8"},
                  "e" + kThirtyTwoDigits + "\nE" + kThirtyTwoDigits + "\n",
                  "1.2345678901234567e+31\n1.2345678901234567e+31\n"},
        tool_case{"LetterForTheEuroSignIsPlain",
                  {"--strict", "--encoding", "UTF-8"},
                  "e 1.234,5\nE-5\n",
                  "1234.5\n-5\n"},
        // 'ä' is a letter whose upper case is 0xC4 in ISO-8859-15.
        tool_case{"AccentedLetterForTheEuroSign",
                  {"--strict", "--encoding", "ISO-8859-15", "--option", "DEBUG=EURO=C4"},
                  "ä5\nÄ5\nä" + kThirtyTwoDigits + "\n",
                  "5\n5\n1.2345678901234567e+31\n"}),
    test_names::param_name);

}  // namespace
}  // namespace eurox_test
