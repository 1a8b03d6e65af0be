// `eurox read --csv`: the input comes back byte for byte with the chosen cells replaced.
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <string>
#include <vector>

#include "run_eurox.hpp"
#include "tool_case.hpp"

namespace eurox_test {
namespace {

class CsvTest : public ::testing::TestWithParam<tool_case> {};

TEST_P(CsvTest, GivesTheExpectedOutputMessagesAndStatus) {
  tool_case c = GetParam();
  c.args.insert(c.args.begin(), "--csv");
  expect_run(c);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CsvTest,
    ::testing::Values(
        tool_case{"ColumnsByNumber", {"--columns", "1,3"}, "1,5;x;2,5\n", "1.5;x;2.5\n"},
        tool_case{"QuotedCellIsReadUnquoted",
                  {"--columns", "1"},
                  "\"1.234,56\";\"a;b\"\n",
                  "1234.56;\"a;b\"\n"},
        // Blanks, odd quotes and empty cells around a replaced cell stay as they
        // were; an empty cell read is the missing value, an empty cell again.
        tool_case{"OtherBytesPassThrough",
                  {"--columns", "3"},
                  " x ; \"q\"\"q\" ;\r\n;;\r\n",
                  " x ; \"q\"\"q\" ;\r\n;;\r\n"},
        tool_case{"MissingTextChosen",
                  {"--columns", "1,2", "--missing", "NA"},
                  ";x\n",
                  "NA;x\n",
                  "<stdin>:1: 0x8000A008: text is not a number: x\neurox: 1 of 2 fields refused: 1 "
                  "\xC3\x97 \"x\" (text is not a number)\n",
                  1},
        tool_case{"LastRecordWithoutLineEnd", {"--columns", "2"}, "1;2,5\n3;4,5", "1;2.5\n3;4.5"},
        tool_case{"ShortRecordPassesThrough", {"--columns", "2"}, "1\n2;3,5\n", "1\n2;3.5\n"},
        tool_case{"BlankLinesBetweenRecordsPassThrough",
                  {"--columns", "1"},
                  "1,5\n\n\r\n2,5\n",
                  "1.5\n\n\r\n2.5\n"},
        tool_case{"LineBreakInsideAReplacedCell",
                  {"--columns", "1"},
                  "\"1\n2\";x\n",
                  "\"1\n2\";x\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 1\\n2\neurox: 1 of 1 field "
                  "refused: 1 \xC3\x97 text is not a number\n",
                  1},
        // Messages name the line on which the record starts.
        tool_case{"RefusedCellsNameTheRecordsLine",
                  {"--columns", "3"},
                  "a;\"x\ny\";(1(\nb;z;-\n",
                  "a;\"x\ny\";(1(\nb;z;-\n",
                  "<stdin>:1: 0x8001D823: misplaced '(': (1(\n"
                  "<stdin>:3: 0x8001D828: sign without digits: -\n"
                  "eurox: 2 of 2 fields refused: 1 \xC3\x97 misplaced '(', 1 \xC3\x97 \"-\" (sign "
                  "without digits)\n",
                  1},
        tool_case{"ConvertedCellOtherBytesStayUtf8", {"--columns", "1"}, "€1,5;ä\n", "1.5;ä\n"},
        // A number text holding the delimiter is quoted.
        tool_case{"DelimiterInTheValueIsQuoted",
                  {"--delimiter", ".", "--columns", "1"},
                  "1,5.x\n",
                  "\"1.5\".x\n"},
        tool_case{"TabDelimiter", {"--delimiter", "\\t", "--columns", "1"}, "1,5\tx\n", "1.5\tx\n"},
        tool_case{"RawCells",
                  {"--raw", "--columns", "2"},
                  "a;1,5\n",
                  "a;0x00000000 0x3FF8000000000000 8\n"}),
    test_names::param_name);

// A bank export: account lines above the header, which is the first record
// holding every named column.
const std::string kExport =
    "Konto;DE00 1234 5678\n"
    "Zeitraum;01.01.2024 - 31.01.2024\n"
    "\n"
    "Buchungstag;Betrag;Saldo nach Buchung\n"
    "02.01.2024;-12,50;1.000,00\n";
const std::string kExportRead =
    "Konto;DE00 1234 5678\n"
    "Zeitraum;01.01.2024 - 31.01.2024\n"
    "\n"
    "Buchungstag;Betrag;Saldo nach Buchung\n"
    "02.01.2024;-12.5;1000\n";

INSTANTIATE_TEST_SUITE_P(
    Header, CsvTest,
    ::testing::Values(
        tool_case{"HeaderPassesThroughAndNamesColumns",
                  {"--header", "--columns", "price"},
                  "a;price\nx;1,5\n",
                  "a;price\nx;1.5\n"},
        // Digits are a column number, even where a header cell is "1".
        tool_case{"NumberIsAColumnNumber",
                  {"--header", "--columns", "1"},
                  "2;1\n7,5;8,5\n",
                  "2;1\n7.5;8,5\n"},
        tool_case{
            "NumbersWithHeader", {"--header", "--columns", "2"}, "a;b\nx;1,5\n", "a;b\nx;1.5\n"},
        tool_case{"AccountLinesAboveTheHeaderPassThrough",
                  {"--header", "--columns", "Betrag", "--columns", "Saldo nach Buchung"},
                  kExport,
                  kExportRead},
        tool_case{"ListInOneValue",
                  {"--header", "--columns", "Betrag,Saldo nach Buchung"},
                  kExport,
                  kExportRead},
        tool_case{"NamesIgnoreCaseAndBlanksWhenUnique",
                  {"--header", "--columns", "betrag,SALDO NACH BUCHUNG"},
                  kExport,
                  kExportRead},
        tool_case{"ByteOrderMarkPassesThroughAndIsNoPartOfTheName",
                  {"--header", "--columns", "Betrag"},
                  "\xEF\xBB\xBF"
                  "Betrag;Text\n1,5;a\n",
                  "\xEF\xBB\xBF"
                  "Betrag;Text\n1.5;a\n"},
        // Names are typed in UTF-8 and compared with the header converted.
        tool_case{"NameAsTypedMatchesLatin1Header",
                  {"--header", "--input-encoding", "ISO-8859-1", "--columns", "Gebühr"},
                  "Text;Geb\xFChr\nM\xFCnchen;1,5\n",
                  "Text;Geb\xFChr\nM\xFCnchen;1.5\n"},
        tool_case{"NameFoldsLatin1Capitals",
                  {"--header", "--input-encoding", "ISO-8859-1", "--columns", "GEBÜHR"},
                  "Geb\xFChr\n2,5\n",
                  "Geb\xFChr\n2.5\n"},
        tool_case{"InputWithoutRecordsHasNoHeaderToFind",
                  {"--header", "--columns", "Betrag"},
                  "\xEF\xBB\xBF\r\n\n",
                  "\xEF\xBB\xBF\r\n\n"},
        tool_case{"UnknownHeaderName",
                  {"--header", "--columns", "cost"},
                  "a;price\nx;1,5\n",
                  "",
                  "eurox: <stdin>: no record among the first 2 holds every column asked for "
                  "('cost'); closest is record 1, without 'cost': 'a', 'price'\n",
                  2},
        tool_case{"HeaderBeyondTheSearch",
                  {"--header", "--header-search", "2", "--columns", "Betrag"},
                  kExport,
                  "",
                  "eurox: <stdin>: no record among the first 2 holds every column asked for "
                  "('Betrag'); closest is record 1, without 'Betrag': 'Konto', "
                  "'DE00 1234 5678'\n",
                  2},
        tool_case{"DuplicateNameNamesItsColumns",
                  {"--header", "--columns", "Betrag"},
                  "Betrag;x;Betrag\n1;2;3\n",
                  "",
                  "eurox: <stdin>: --columns: the header holds 'Betrag' in columns 1 and 3; give "
                  "the number of the one to read\n",
                  2},
        tool_case{"ColumnNumberPastTheHeader",
                  {"--header", "--columns", "Betrag,9"},
                  kExport,
                  "",
                  "eurox: <stdin>: --columns 9: the header has only 3 columns\n",
                  2},
        // Messages count the lines above the header.
        tool_case{"LineNumbersCountTheLinesAboveTheHeader",
                  {"--header", "--columns", "Betrag"},
                  kExport + "03.01.2024;x;1\n",
                  kExportRead.substr(0, kExportRead.rfind(";1000")) + ";1.000,00\n03.01.2024;x;1\n",
                  "<stdin>:6: 0x8000A008: text is not a number: x\neurox: 1 of 2 fields refused: 1 "
                  "\xC3\x97 \"x\" (text is not a number)\n",
                  1},
        tool_case{"ColumnNoRecordReachedIsReportedAtTheEnd",
                  {"--columns", "2,5"},
                  "1;2\n3;4;5\n",
                  "1;2\n3;4;5\n",
                  "eurox: <stdin>: --columns 5: no record reached that column (the widest had 3)\n",
                  2}),
    test_names::param_name);

// A statistics export read without --header: metadata records, the column
// titles, a stray byte after an amount, quoted text and placeholders in
// the chosen columns. Only the numbers change; every other byte stays.
const std::string kStatistics =
    "\"Tabelle 61111-0001\";\"Verbraucherpreisindex\"\r\n"
    "Einheit;\"2020=100\";Quelle: Statistisches Bundesamt\r\n"
    "Jahr;Wert;Ver\xC3\xA4nderung\r\n"
    "2021;103,1;\"3,1\"\r\n"
    "2022;110,2;6,9\r\n"
    "2023;116,7;-\r\n"
    "\"2024\";\"\xE2\x80\xA6\";.\r\n"
    "Stand: 15.01.2025;;\r\n"
    "Saldo;26.851,95|;\"x \"\"q\"\"\"\r\n";
const std::string kStatisticsRead =
    "\"Tabelle 61111-0001\";\"Verbraucherpreisindex\"\r\n"
    "Einheit;\"2020=100\";Quelle: Statistisches Bundesamt\r\n"
    "Jahr;Wert;Ver\xC3\xA4nderung\r\n"
    "2021;103.1;3.1\r\n"
    "2022;110.2;6.9\r\n"
    "2023;116.7;-\r\n"
    "\"2024\";\"\xE2\x80\xA6\";.\r\n"
    "Stand: 15.01.2025;;\r\n"
    "Saldo;26.851,95|;\"x \"\"q\"\"\"\r\n";

INSTANTIATE_TEST_SUITE_P(
    NothingLost, CsvTest,
    ::testing::Values(
        tool_case{
            "RefusedCellsStayAsTheyStood",
            {"--columns", "2,3"},
            kStatistics,
            kStatisticsRead,
            "<stdin>:1: 0x8000A008: text is not a number: Verbraucherpreisindex\n"
            "<stdin>:2: 0x8000A008: text is not a number: 2020=100\n"
            "<stdin>:2: 0x8000A008: text is not a number: Quelle: Statistisches Bundesamt\n"
            "<stdin>:3: 0x8000A008: text is not a number: Wert\n"
            "<stdin>:3: 0x8000A008: text is not a number: Ver\xC3\xA4nderung\n"
            "<stdin>:6: 0x8001D828: sign without digits: -\n"
            "<stdin>:7: 0x8000A008: text is not a number: \xE2\x80\xA6\n"
            "<stdin>:7: .: no digits to read; --lenient reads the missing value\n"
            "<stdin>:9: 0x8000A008: text is not a number: 26.851,95|\n"
            "<stdin>:9: 0x8000A008: text is not a number: x \"q\"\n"
            "eurox: 10 of 17 fields refused: 6 \xC3\x97 text is not a number, 1 \xC3\x97 "
            "\"Wert\" (text is not a number), 1 \xC3\x97 \"-\" (sign without digits), 2 more\n",
            1},
        // Read by the module, but not as a number is meant: kept too.
        tool_case{"CheckedRefusalsStayAsTheyStood",
                  {"--columns", "2"},
                  "a;370.00\nb;\"31.12.2024\"\nc;80,00\n",
                  "a;370.00\nb;\"31.12.2024\"\nc;80\n",
                  "<stdin>:1: 370.00: a '.' before two digits",
                  1,
                  true},
        // The tool's own refusals before the module: too long, not convertible.
        tool_case{"ToolRefusalsStayAsTheyStood",
                  {"--columns", "1,2"},
                  "\"12345678901234567890123456789012345\";\xFF"
                  "5\n",
                  "\"12345678901234567890123456789012345\";\xFF"
                  "5\n",
                  "eurox: 2 of 2 fields refused",
                  1,
                  true},
        tool_case{"RefusedTextReplacesThem",
                  {"--columns", "2,3", "--refused", "NA"},
                  "Jahr;Wert;x\n2023;116,7;-\n2024;;\n",
                  "Jahr;NA;NA\n2023;116.7;NA\n2024;;\n",
                  "eurox: 3 of 6 fields refused",
                  1,
                  true},
        // A text holding the delimiter, a quote or a line break is quoted.
        tool_case{"RefusedAndMissingTextsQuotedWhereTheyMust",
                  {"--columns", "2", "--refused", "a;\"b", "--missing", "\r"},
                  "x;-\ny;\nz;\"\"\n",
                  "x;\"a;\"\"b\"\ny;\"\r\"\nz;\"\r\"\n",
                  "eurox: 1 of 3 fields refused",
                  1,
                  true},
        tool_case{"MissingTextWithALineFeedIsQuoted",
                  {"--columns", "1", "--missing", "n\na"},
                  "\n;1\n",
                  "\n\"n\na\";1\n"},
        // Placeholders named are missing values: the missing text, no refusal.
        tool_case{"PlaceholdersAreMissingValues",
                  {"--columns", "2,3", "--na", "-", "--na", "\xE2\x80\xA6", "--na", " . "},
                  "2023;116,7;-\r\n\"2024\";\"\xE2\x80\xA6\"; . \r\n",
                  "2023;116.7;\r\n\"2024\";;\r\n"},
        tool_case{"RawWritesTheModulesAnswer",
                  {"--raw", "--columns", "2"},
                  "a;x\n",
                  "a;0x8000A008 0xFFFFD10000000000 8\n",
                  "<stdin>:1: 0x8000A008: text is not a number: x\n",
                  1,
                  true}),
    test_names::param_name);

INSTANTIATE_TEST_SUITE_P(
    Usage, CsvTest,
    ::testing::Values(
        tool_case{"ColumnsNeeded", {}, "1\n", "", "eurox: --csv needs --columns\n", 2, true},
        tool_case{
            "NamesNeedAHeader", {"--columns", "price"}, "1\n", "", "names need --header", 2, true},
        tool_case{"QuoteIsNoDelimiter",
                  {"--delimiter", "\"", "--columns", "1"},
                  "1\n",
                  "",
                  "--delimiter wants one byte",
                  2,
                  true},
        tool_case{"ColumnZero",
                  {"--columns", "0"},
                  "1\n",
                  "",
                  "eurox: --columns: column numbers start at 1\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        // One list per --columns: a second name is no file.
        tool_case{"NameAfterTheListIsNoFile",
                  {"--header", "--columns", "Betrag", "Saldo nach Buchung"},
                  "",
                  "",
                  "'Saldo nach Buchung' follows --columns Betrag",
                  2,
                  true}),
    test_names::param_name);

TEST(CsvWithoutCsv, ColumnsAreAUsageError) {
  const run_result r = run_eurox({"read", "--columns", "1"}, "1\n");
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--csv"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 2);
}

TEST(CsvSample, MatchesItsGoldenOutput) {
  const run_result r = run_eurox(
      {"read", "--csv", "--header", "--columns", "price", source_path("examples/prices.csv")});
  EXPECT_EQ(r.out, read_file(source_path("examples/prices.expected")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// The README's example: a bank export with a byte order mark and account
// lines above its header, in one command.
TEST(CsvSample, BankExportMatchesItsGoldenOutput) {
  const run_result r =
      run_eurox({"read", "--csv", "--header", "--columns", "Betrag,Saldo nach Buchung",
                 "--output-decimals", "2", source_path("examples/bank_export.csv")});
  EXPECT_EQ(r.out, read_file(source_path("examples/bank_export.expected")));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

// A statistics table: its metadata records under the header stay as they
// are and are reported, its placeholders are missing values.
TEST(CsvSample, StatisticsTableMatchesItsGoldenOutput) {
  const std::string table = source_path("examples/statistics.csv");
  const run_result r = run_eurox({"read", "--csv", "--header", "--columns", "2,3,4,5", "--na", "-",
                                  "--na", ".", "--na", "x", table});
  EXPECT_EQ(r.out, read_file(source_path("examples/statistics.expected")));
  std::string metadata;
  for (const char* cell : {"2020=100", "Statistikamt"}) {
    for (int column = 0; column < 4; ++column) {
      metadata += table + (cell[0] == '2' ? ":2" : ":3") +
                  ": 0x8000A008: text is not a number: " + cell + "\n";
    }
  }
  EXPECT_EQ(r.err, metadata + "eurox: 8 of 40 fields refused: 8 \xC3\x97 text is not a number\n");
  EXPECT_EQ(r.exit_status, 1);
  // Without --na the summary names them.
  const run_result unnamed =
      run_eurox({"read", "--csv", "--header", "--columns", "2,3,4,5", table});
  EXPECT_NE(unnamed.err.find("; --na=. --na=- would read these placeholders as missing values\n"),
            std::string::npos)
      << unnamed.err;
}

}  // namespace
}  // namespace eurox_test
