// `eurox read --csv` without --columns: the header is found below account
// and title lines, every column of amounts is read, dates, codes, years and
// integers stay as they stand, and one line on standard error says what
// was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_name.hpp"
#include "run_eurox.hpp"
#include "tool_case.hpp"

namespace eurox_test {
namespace {

// Each case carries a whole run: the options, the text on standard input, and the output, messages
// and exit status expected of it. The fixture keeps no state, so the cases do not depend on each
// other or on their order.
class CsvFoundColumnsTest : public ::testing::TestWithParam<tool_case> {};

TEST_P(CsvFoundColumnsTest, GivesTheExpectedOutputMessagesAndStatus) {
  // A copy, since GetParam() gives a const reference and the options are added to below.
  tool_case c = GetParam();
  // Put in front of the case's own options, so that the table lists only what sets a case apart:
  // {"--quiet"} runs as --csv --quiet, and an empty list as --csv alone.
  c.args.insert(c.args.begin(), "--csv");
  expect_run(c);
}

// Cells outside the columns read must come back byte for byte, such as 0201 with its leading zero,
// while -50,00 becomes -50 and 1.234,56 becomes 1234.56. Where a record's length differs from the
// header's, the place of the amounts decides. "Brot; Butter; Milch" makes six cells of four, but
// the extra ones follow the amounts, which keep columns 2 and 3. "Miete; Februar" stands before
// them and moves -50,00 to column 4, so that record is passed on unchanged, with a message and
// status 1. --quiet drops the summary line but not that message.
INSTANTIATE_TEST_SUITE_P(
    NoColumnsNamed, CsvFoundColumnsTest,
    ::testing::Values(
        tool_case{"CodesYearsAndIntegersStayAsTheyStand",
                  {},
                  "Konto;PLZ;Jahr;Menge;Betrag\n"
                  "DE00 1234;0201;2024;3;-50,00\n"
                  "DE00 5678;0815;2023;12;1.234,56\n",
                  "Konto;PLZ;Jahr;Menge;Betrag\n"
                  "DE00 1234;0201;2024;3;-50\n"
                  "DE00 5678;0815;2023;12;1234.56\n",
                  "eurox: <stdin>: read 'Betrag' (european); header on line 1: "
                  "Konto;PLZ;Jahr;Menge;Betrag; delimiter ';', encoding UTF-8\n"},
        // Issue 32's broker export, with no option at all.
        tool_case{"DotColumnsFoundAndRead",
                  {},
                  "Unit price;Costs\n31.255;5.96\n12.5;0.275\n",
                  "Unit price;Costs\n31.255;5.96\n12.5;0.275\n",
                  "eurox: <stdin>: read 'Unit price' (dot), 'Costs' (dot); header on line 1: "
                  "Unit price;Costs; delimiter ';', encoding UTF-8\n"},
        tool_case{"RecordsWithoutHeader",
                  {},
                  "01.02.2024;-50,00\n02.02.2024;12,50\n",
                  "01.02.2024;-50\n02.02.2024;12.5\n",
                  "eurox: <stdin>: read column 2 (european); no header; delimiter ';', encoding "
                  "UTF-8\n"},
        tool_case{"NoAmountsNothingRead",
                  {},
                  "Name;Jahr\nMiete;2024\n",
                  "Name;Jahr\nMiete;2024\n",
                  "eurox: <stdin>: no column of amounts in the first records, nothing read "
                  "(--columns names them); no header; delimiter ';', encoding "
                  "UTF-8\n"},
        // Ragged records whose alignment is certain are read.
        tool_case{"RecordsOneCellShortOfTheHeader",
                  {},
                  "Datum;Text;Betrag;Saldo;Notiz\n01.02.2024;Miete;-50,00;1.000,00\n"
                  "02.02.2024;Brot;-5,00;995,00\n",
                  "Datum;Text;Betrag;Saldo;Notiz\n01.02.2024;Miete;-50;1000\n"
                  "02.02.2024;Brot;-5;995\n",
                  "eurox: <stdin>: read 'Betrag' (european), 'Saldo' (european); header on line "
                  "1: Datum;Text;Betrag;Saldo;Notiz; the header has 5 names, its records 4 cells; "
                  "delimiter ';', encoding UTF-8\n"},
        tool_case{"FreeTextSpillingPastTheAmounts",
                  {"--quiet"},
                  "Datum;Betrag;Saldo;Text\n01.02.2024;-50,00;1.000,00;Miete\n"
                  "02.02.2024;-5,00;995,00;Brot; Butter; Milch\n03.02.2024;12,00;1.007,00;Lohn\n",
                  "Datum;Betrag;Saldo;Text\n01.02.2024;-50;1000;Miete\n"
                  "02.02.2024;-5;995;Brot; Butter; Milch\n03.02.2024;12;1007;Lohn\n"},
        tool_case{"RecordShortByTrailingCells",
                  {"--quiet"},
                  "Datum;Text;Betrag;Saldo\n01.02.2024;Rent;-50,00;1.000,00\n"
                  "03.02.2024;Lohn;1.200,00\n",
                  "Datum;Text;Betrag;Saldo\n01.02.2024;Rent;-50;1000\n03.02.2024;Lohn;1200\n"},
        // A delimiter in the text before the amounts: not certain, refused.
        tool_case{"UncertainAlignmentIsRefused",
                  {"--quiet"},
                  "Datum;Text;Betrag;Saldo\n01.02.2024;Rent;-50,00;1.000,00\n"
                  "01.02.2024;Miete; Februar;-50,00;1.000,00\n",
                  "Datum;Text;Betrag;Saldo\n01.02.2024;Rent;-50;1000\n"
                  "01.02.2024;Miete; Februar;-50,00;1.000,00\n",
                  "<stdin>:3: not read: record has 5 cells, the header 4 (delimiter ';'): ' "
                  "Februar', '-50,00'\n",
                  1,
                  true},
        tool_case{"QuietSaysNothing",
                  {"--quiet"},
                  "Text;Betrag\nMiete;-50,00\n",
                  "Text;Betrag\nMiete;-50\n"}),
    test_names::param_name);

// The examples with the options they need beyond the columns: the same
// output as with --header and --columns named.
TEST(CsvFoundColumns, ExamplesComeOutAsTheirGoldenOutput) {
  // One row for each example: `name` is the stem of both the input, .csv, and the output expected,
  // .expected, under examples/.
  const struct {
    const char* name;
    // Passed on as separate arguments, so each value must directly follow its own option: the
    // three --na of the statistics name three different cell texts.
    std::vector<std::string> options;
    // The middle of the summary line only. The file's path before it and the delimiter and
    // encoding after it are added in the check below, so a new example must be delimited by ';'
    // and be UTF-8 as well.
    const char* note;
  } examples[] = {
      {"bank_export",
       {"--output-decimals", "2"},
       "read 'Betrag' (european), 'Saldo nach Buchung' (european); header on line 5: "
       "Buchungstag;Verwendungszweck;Betrag;Saldo nach Buchung"},
      {"prices", {}, "read 'price' (european); header on line 1: item;price;quantity;note"},
      {"statistics",
       {"--na", "-", "--na", ".", "--na", "x"},
       "read '2021' (european), '2022' (european), '2023' (european), '2024' (european); "
       "header on line 1: Land;2021;2022;2023;2024"},
  };
  // The checks do not end the test, so one example that differs still lets the others run; the
  // name or the messages printed with a failure tell which it was.
  for (const auto& example : examples) {
    const std::string file = source_path(std::string("examples/") + example.name + ".csv");
    std::vector<std::string> args{"read", "--csv"};
    args.insert(args.end(), example.options.begin(), example.options.end());
    // The file comes last, after the example's options. The same path string is used again below,
    // because the summary line names the input as it was given, where the cases above have
    // <stdin>.
    args.push_back(file);
    const run_result r = run_eurox(args);
    EXPECT_EQ(r.out, read_file(source_path(std::string("examples/") + example.name + ".expected")))
        << example.name;
    // Position 0 means that standard error begins with the summary line. A line missing altogether
    // gives npos, and one after other output a larger position, so both fail; what follows the
    // line is not compared.
    EXPECT_EQ(
        r.err.find("eurox: " + file + ": " + example.note + "; delimiter ';', encoding UTF-8\n"),
        0U)
        << r.err;
  }
}

}  // namespace
}  // namespace eurox_test
