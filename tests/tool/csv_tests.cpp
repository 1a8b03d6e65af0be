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
        // Blanks, odd quotes and empty cells around a replaced cell stay as they were.
        tool_case{"OtherBytesPassThrough",
                  {"--columns", "3"},
                  " x ; \"q\"\"q\" ;\r\n;;\r\n",
                  " x ; \"q\"\"q\" ;.\r\n;;.\r\n"},
        tool_case{"LastRecordWithoutLineEnd", {"--columns", "2"}, "1;2,5\n3;4,5", "1;2.5\n3;4.5"},
        tool_case{"ShortRecordPassesThrough", {"--columns", "2"}, "1\n2;3,5\n", "1\n2;3.5\n"},
        tool_case{"BlankLinesBetweenRecordsPassThrough",
                  {"--columns", "1"},
                  "1,5\n\n\r\n2,5\n",
                  "1.5\n\n\r\n2.5\n"},
        tool_case{"LineBreakInsideAReplacedCell",
                  {"--columns", "1"},
                  "\"1\n2\";x\n",
                  ".;x\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 1\n2\n",
                  1},
        // Messages name the line on which the record starts.
        tool_case{"RefusedCellsNameTheRecordsLine",
                  {"--columns", "3"},
                  "a;\"x\ny\";(1(\nb;z;-\n",
                  "a;\"x\ny\";.\nb;z;.\n",
                  "<stdin>:1: 0x8001D823: misplaced '(': (1(\n"
                  "<stdin>:3: 0x8001D828: sign without digits: -\n",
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

INSTANTIATE_TEST_SUITE_P(
    Header, CsvTest,
    ::testing::Values(tool_case{"HeaderPassesThroughAndNamesColumns",
                                {"--header", "--columns", "price"},
                                "a;price\nx;1,5\n",
                                "a;price\nx;1.5\n"},
                      // A header cell named "1" is that column, not the first one.
                      tool_case{"HeaderNameBeforeNumber",
                                {"--header", "--columns", "1"},
                                "2;1\n7,5;8,5\n",
                                "2;1\n7,5;8.5\n"},
                      tool_case{"NumbersWithHeader",
                                {"--header", "--columns", "2"},
                                "a;b\nx;1,5\n",
                                "a;b\nx;1.5\n"},
                      tool_case{"UnknownHeaderName",
                                {"--header", "--columns", "cost"},
                                "a;price\nx;1,5\n",
                                "a;price",
                                "eurox: <stdin>: no column named \"cost\" in the header\n",
                                2}),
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
        tool_case{"ColumnZero", {"--columns", "0"}, "1\n", "", "column \"0\"", 2, true}),
    case_name);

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

}  // namespace
}  // namespace eurox_test
