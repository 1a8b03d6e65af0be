// `eurox read --csv`: the input comes back byte for byte with the chosen cells replaced.
#include <gtest/gtest.h>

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
                  "NA;NA\n",
                  "<stdin>:1: 0x8000A008: text is not a number: x\neurox: 1 of 2 fields refused\n",
                  1},
        tool_case{"LastRecordWithoutLineEnd", {"--columns", "2"}, "1;2,5\n3;4,5", "1;2.5\n3;4.5"},
        tool_case{"ShortRecordPassesThrough", {"--columns", "2"}, "1\n2;3,5\n", "1\n2;3.5\n"},
        tool_case{"BlankLinesBetweenRecordsPassThrough",
                  {"--columns", "1"},
                  "1,5\n\n\r\n2,5\n",
                  "1.5\n\n\r\n2.5\n"},
        tool_case{
            "LineBreakInsideAReplacedCell",
            {"--columns", "1"},
            "\"1\n2\";x\n",
            ";x\n",
            "<stdin>:1: 0x8000A008: text is not a number: 1\\n2\neurox: 1 of 1 field refused\n",
            1},
        // Messages name the line on which the record starts.
        tool_case{"RefusedCellsNameTheRecordsLine",
                  {"--columns", "3"},
                  "a;\"x\ny\";(1(\nb;z;-\n",
                  "a;\"x\ny\";\nb;z;\n",
                  "<stdin>:1: 0x8001D823: misplaced '(': (1(\n"
                  "<stdin>:3: 0x8001D828: sign without digits: -\n"
                  "eurox: 2 of 2 fields refused\n",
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
    case_name);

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
                  "Geb\xFChr\n2\n",
                  "Geb\xFChr\n2\n"},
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
                  kExportRead.substr(0, kExportRead.rfind(";1000")) + ";1.000,00\n03.01.2024;;1\n",
                  "<stdin>:6: 0x8000A008: text is not a number: x\neurox: 1 of 2 fields refused\n",
                  1},
        tool_case{"ColumnNoRecordReachedIsReportedAtTheEnd",
                  {"--columns", "2,5"},
                  "1;2\n3;4;5\n",
                  "1;2\n3;4;5\n",
                  "eurox: <stdin>: --columns 5: no record reached that column (the widest had 3)\n",
                  2}),
    case_name);

// A quote that the input ends inside of never closed: it is reported with
// the line on which it opened, and from it on the input passes through
// unread; never fewer bytes come out than went in.
INSTANTIATE_TEST_SUITE_P(
    UnclosedQuotes, CsvTest,
    ::testing::Values(
        tool_case{"RestPassesThroughUnread",
                  {"--columns", "1"},
                  "a;b\n\"1,5;x\n2,5;y\n3,5;z\n",
                  ";b\n\"1,5;x\n2,5;y\n3,5;z\n",
                  "<stdin>:1: 0x8000A008: text is not a number: a\n"
                  "<stdin>: quote opened on line 2 is not closed before the end of the input; from "
                  "there the input is passed through unread\n"
                  "eurox: 1 of 1 field refused\n",
                  1},
        // The cells before the quote in its record are read.
        tool_case{"InAColumnNotRead",
                  {"--columns", "1"},
                  "1,5;2\n3,5;\"x\n4,5;y",
                  "1.5;2\n3.5;\"x\n4,5;y",
                  "<stdin>: quote opened on line 2 is not closed before the end of the input; from "
                  "there the input is passed through unread\n",
                  1},
        tool_case{"AfterADoubledQuote",
                  {"--columns", "1"},
                  "\"a\"\"\n",
                  "\"a\"\"\n",
                  "<stdin>: quote opened on line 1 is not closed before the end of the input; from "
                  "there the input is passed through unread\n",
                  1},
        // A quote as the last byte closes its cell.
        tool_case{"ClosedByTheLastByte", {"--columns", "1"}, "\"1,5\"", "1.5"},
        tool_case{"AfterTheHeader",
                  {"--header", "--columns", "Betrag"},
                  "Betrag;Text\n1,5;\"offen\n2,5;x\n",
                  "Betrag;Text\n1.5;\"offen\n2,5;x\n",
                  "<stdin>: quote opened on line 2 is not closed before the end of the input; from "
                  "there the input is passed through unread\n",
                  1}),
    case_name);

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
    case_name);

// Cells longer than a read block (256 KiB): one not chosen passes through
// in pieces; a chosen one too long to hold passes through as it came and is
// refused with its length; an unclosed quote of any length passes through
// whole. Memory stays bounded (see memory_limit_tests).
TEST(CsvLongCells, PassThroughWhole) {
  const scratch_dir dir;
  const std::string long_text(1 << 20, 'q');
  struct long_case {
    std::string input;
    std::vector<std::string> columns;
    std::string out;
    std::string err_part;
    int exit_status;
  };
  const std::vector<long_case> cases{
      {"1,5;\"" + long_text + "\n\";2,5\n3,5;x;4,5\n",
       {"1,3"},
       "1.5;\"" + long_text + "\n\";2.5\n3.5;x;4.5\n",
       "",
       0},
      {"1,5;\"" + long_text + "\";2,5\n",
       {"2"},
       "1,5;\"" + long_text + "\";2,5\n",
       ":1: 0x80002028: width above the reader's maximum, 1048576 bytes, the reader reads at most "
       "32 (longer than a cell the tool holds: passed through as it came): qqqq",
       1},
      {"1,5;2\n\"" + long_text,
       {"1"},
       "1.5;2\n\"" + long_text,
       ": quote opened on line 2 is not closed before the end of the input",
       1},
  };
  for (const long_case& c : cases) {
    const std::string file = dir.write("long.csv", c.input);
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(c.columns[0] + std::string(", --jobs ") + jobs);
      const run_result r =
          run_eurox({"read", "--csv", "--jobs", jobs, "--columns", c.columns[0], file});
      EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes, not " << c.out.size();
      EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
      EXPECT_EQ(r.exit_status, c.exit_status);
    }
  }
}

// The header search holds what it looks through, so it looks no further than
// 4 MiB into an input.
TEST(CsvLongCells, HeaderIsLookedForInTheFirstMebibytesOnly) {
  const std::string preamble = "Konto;" + std::string(5 << 20, 'x') + "\n";
  const run_result r =
      run_eurox({"read", "--csv", "--header", "--columns", "Betrag"}, preamble + "Betrag\n1,5\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "eurox: <stdin>: no record ends in the first 4 MiB, so none holds the columns asked "
            "for ('Betrag'); the header is looked for in the first 4 MiB only\n");
  EXPECT_EQ(r.exit_status, 2);
}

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

}  // namespace
}  // namespace eurox_test
