// `eurox read --csv` with --notation auto, the CSV mode's default: each
// chosen column is read in the notation its first records make certain; a
// cell ambiguous alone ("31.255") is read in it, and refused where the
// column holds both notations or neither tells; a cell that contradicts its
// column is refused, never misread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_name.hpp"
#include "tool_case.hpp"

namespace eurox_test {
namespace {

class CsvNotationTest : public ::testing::TestWithParam<tool_case> {};

TEST_P(CsvNotationTest, GivesTheExpectedOutputMessagesAndStatus) {
  tool_case c = GetParam();
  c.args.insert(c.args.begin(), "--csv");
  expect_run(c);
}

std::string repeated(const std::string& record, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += record;
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    PerColumn, CsvNotationTest,
    ::testing::Values(
        // The broker export of issue 32: 31.255 was read as 31255.
        tool_case{"DotColumnsReadTheirAmbiguousCells",
                  {"--header", "--columns", "Unit price,Costs"},
                  "Unit price;Costs\n31.255;5.96\n12.5;0.275\n",
                  "Unit price;Costs\n31.255;5.96\n12.5;0.275\n"},
        tool_case{"AnAmbiguousCellAloneIsRefused",
                  {"--header", "--columns", "Unit price,Costs"},
                  "Unit price;Costs\n31.255;5.96\n",
                  "Unit price;Costs\n31.255;5.96\n",
                  "<stdin>:2: 31.255: one mark before three digits groups thousands in the "
                  "European notation and marks the decimals in the dot one, and no other number "
                  "of the column's first records tells which (--notation european or dot); "
                  "--lenient reads 31255\n",
                  1,
                  true},
        tool_case{"EuropeanColumnsReadTheirGroups",
                  {"--header", "--columns", "Betrag"},
                  "Text;Betrag\na;1.234\nb;-50,00\n",
                  "Text;Betrag\na;1234\nb;-50\n"},
        tool_case{"MixedColumnsReadWhatEachCellMakesCertain",
                  {"--header", "--columns", "Price"},
                  "Price\n1.83\n\"-405,55\"\n1.234\n",
                  "Price\n1.83\n-405.55\n1.234\n",
                  "<stdin>:4: 1.234: one mark before three digits groups thousands in the "
                  "European notation and marks the decimals in the dot one, and the column holds "
                  "numbers of both",
                  1,
                  true},
        // A cell past the first records that its column's notation cannot
        // read.
        tool_case{"ACellAgainstItsEuropeanColumnIsRefused",
                  {"--header", "--columns", "Betrag"},
                  "Text;Betrag\n" + repeated("a;-50,00\n", 50) + "b;5.96\n",
                  "Text;Betrag\n" + repeated("a;-50\n", 50) + "b;5.96\n",
                  "<stdin>:52: 5.96: ",
                  1,
                  true},
        tool_case{"ACellAgainstItsDotColumnIsRefused",
                  {"--header", "--columns", "Amount"},
                  "Text;Amount\n" + repeated("a;12.5\n", 50) + "b;1.234,56\n",
                  "Text;Amount\n" + repeated("a;12.5\n", 50) + "b;1.234,56\n",
                  "<stdin>:52: 1.234,56: ",
                  1,
                  true},
        tool_case{"ColumnsByNumberAreJudgedToo",
                  {"--columns", "1"},
                  "31.255;x\n12.5;y\n",
                  "31.255;x\n12.5;y\n"},
        tool_case{"NotationGivenHoldsForEveryColumn",
                  {"--notation", "european", "--header", "--columns", "Unit price"},
                  "Unit price;Text\n31.255;a\n-1,5;b\n",
                  "Unit price;Text\n31255;a\n-1.5;b\n"},
        // Judged from the first 50 records only: a '12,50' after them does
        // not decide the column for the cells before it.
        tool_case{"TheLookAheadIsTheFirstRecords",
                  {"--header", "--columns", "Wert"},
                  "Wert\n" + repeated("7\n", 50) + "1.000\n12,50\n",
                  "Wert\n" + repeated("7\n", 50) + "1.000\n12.5\n",
                  "<stdin>:52: 1.000: one mark before three digits",
                  1,
                  true}),
    test_names::param_name);

}  // namespace
}  // namespace eurox_test
