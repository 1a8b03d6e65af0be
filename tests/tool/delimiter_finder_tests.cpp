// The delimiter of a CSV input read without --delimiter, found in its first
// records.
#include "csv/delimiter_finder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "param_name.hpp"

namespace {

struct finder_case {
  const char* name;
  std::string input;
  char delimiter;
};

class FindDelimiter : public ::testing::TestWithParam<finder_case> {};

TEST_P(FindDelimiter, SplitsTheFirstRecordsAlike) {
  EXPECT_EQ(eurox::find_delimiter(GetParam().input, true), GetParam().delimiter)
      << GetParam().input;
}

const std::string kAccountLines =
    "Konto;DE00 1234 5678\n"
    "Zeitraum;01.01.2024 - 31.01.2024\n"
    "Kontostand;4.093,32 EUR\n"
    "\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, FindDelimiter,
    ::testing::Values(
        finder_case{"Semicolon", "Datum;Text;Betrag\n01.02.2024;Miete;-500,00\n", ';'},
        finder_case{"Comma", "Date,Text,Amount\n2024-02-01,Rent,-500.00\n", ','},
        finder_case{"CommaWithQuotedDecimalCommas",
                    "Datum,Text,Betrag\n01.02.2024,\"Miete; Februar\",\"-500,00\"\n", ','},
        finder_case{"Tab", "Datum\tBetrag\n01.02.2024\t-5,00\n02.02.2024\t1.234,56\n", '\t'},
        finder_case{"Bar", "a|b|c\n1|2|3\n", '|'},
        // ';' inside quotes splits nothing.
        finder_case{"DelimitersInsideQuotes", "\"a;b;c\",\"d;e\"\n\"f;g\",\"h\"\n\"i\",\"j;k;l\"\n",
                    ','},
        // Account lines above the header split otherwise; the records below are most.
        finder_case{"AccountLinesAboveTheHeader",
                    kAccountLines +
                        "Buchungstag;Text;Betrag;Saldo\n02.01.2024;Miete;-850,00;3.243,32\n"
                        "05.01.2024;Gutschrift;1.200,00;4.443,32\n",
                    ';'},
        // One amount a record: split at ',', it is two cells in every data
        // record, but the ';' cells hold the decimal comma.
        finder_case{"CommaAsTheDecimalSign",
                    "Buchungstag;Betrag\nx;1\n02.01.2024;-850,00\n05.01.2024;1.200,50\n"
                    "06.01.2024;3,10\n",
                    ';'},
        // Amounts in the account lines as well: split at ',' more records
        // agree, but the ',' halves numbers in most of them.
        finder_case{"AmountsInTheAccountLinesToo",
                    "Konto;DE12\nKontostand;4.093,32 EUR\nSaldo;1,00\nBuchungstag;Text;Betrag\n"
                    "02.01.;Miete;-850,00\n05.01.;Lohn;1.200,00\n",
                    ';'},
        finder_case{"QuotedAmountsInASemicolonFile",
                    "Datum;Betrag\n01.02.;\"-850,00\"\n02.02.;\"1,5\"\n", ';'},
        finder_case{"CommaWithIntegerColumns",
                    "Date,Qty,Price\n2024-01-01,3,4.50\n2024-01-02,12,0.99\n", ','},
        finder_case{"TabWithDecimalCommas", "a\t1,5\t2,5\nb\t3,5\t4,5\n", '\t'},
        // Whole numbers side by side ("0,1200") look like the halves of one,
        // but every record splits at ',' into the header's four cells.
        finder_case{"CommaWithWholeNumbersSideBySide",
                    "Data,Quantita,Importo euro,Importo Divisa\n30-12-2024,0,1200,0\n"
                    "27-12-2024,3,20,0\n",
                    ','},
        // Split at ',', the records hold one cell more than the header: the
        // ',' halves their amounts.
        finder_case{"CommaFileWithUnquotedDecimalCommas",
                    "Datum,Betrag\n01.02.2024,-500,00\n02.02.2024,12,50\n", ';'},
        // A single column of amounts has no delimiter: ',' would cut the numbers.
        finder_case{"OneColumnOfAmounts", "Betrag\n-5,00\n12,50\n1.234,56-\n", ';'},
        finder_case{"OneColumnOfNumbers", "1,5\n\n\r\n2,5\n", ';'},
        // A tie: both split every record into two.
        finder_case{"TieGoesToSemicolon", "a;b\nc;d\ne|f\ng|h\n", ';'},
        finder_case{"NothingSplitsAnything", "a\nb\n", ';'}, finder_case{"EmptyInput", "", ';'},
        // A byte order mark belongs to the first cell.
        finder_case{"ByteOrderMark",
                    "\xEF\xBB\xBF"
                    "a,b\n1,x\n",
                    ','},
        finder_case{"LastRecordWithoutLineEnd", "a\tb\n1\t2", '\t'}),
    test_names::param_name);

// Only the first records count: what follows them cannot change the delimiter.
TEST(FindDelimiter, LooksAtTheFirstRecordsOnly) {
  std::string input;
  for (std::size_t i = 0; i < eurox::kDelimiterSampleRecords; ++i) {
    input += "a;b;c\n";
  }
  for (int i = 0; i < 500; ++i) {
    input += "x,y,z,w\n";
  }
  EXPECT_EQ(eurox::find_delimiter(input, true), ';');
  EXPECT_EQ(eurox::find_delimiter(input.substr(6), true), ';');       // 49 to 500
  EXPECT_EQ(eurox::find_delimiter(input.substr(6 * 30), true), ',');  // 20 to 500
}

// However the first bytes arrive, the boundary holds every record back until
// the sample is there, and finds the same delimiter, cuts the same records.
TEST(DelimiterFindingBoundary, FindsTheSameWhateverTheReads) {
  std::string input;
  for (int i = 0; input.size() < 3 * eurox::kDelimiterSampleBytes; ++i) {
    input += i % 3 == 0 ? "\"x\ty\",1\n" : std::to_string(i) + ",\"a,b\",z\r\n";
  }
  for (const std::size_t read :
       {std::size_t{1000}, std::size_t{4096}, std::size_t{70000}, input.size()}) {
    SCOPED_TRACE(read);
    eurox::delimiter_finding_boundary boundary;
    std::size_t arrived = 0;
    std::size_t first_cut = 0;
    while (first_cut == 0 && arrived < input.size()) {
      arrived = std::min(input.size(), arrived + read);
      first_cut = boundary.whole_records(std::string_view(input).substr(0, arrived));
      if (arrived < eurox::kDelimiterSampleBytes) {
        EXPECT_EQ(first_cut, 0u);
      }
    }
    EXPECT_EQ(input[first_cut - 1], '\n');
    EXPECT_EQ(boundary.settle(input), ',');
  }
}

// An input shorter than the sample comes out whole, found on all of it.
TEST(DelimiterFindingBoundary, ShortInputIsSettledOnAllOfIt) {
  eurox::delimiter_finding_boundary boundary;
  EXPECT_EQ(boundary.whole_records("a\tb\n1\t2\n"), 0u);
  EXPECT_EQ(boundary.settle("a\tb\n1\t2\n"), '\t');
  EXPECT_EQ(boundary.whole_records("a\tb\n1\t2\n"), 8u);
}

TEST(DelimiterName, NamesTheByte) {
  EXPECT_EQ(eurox::delimiter_name(';'), "';'");
  EXPECT_EQ(eurox::delimiter_name('\t'), "tab");
  EXPECT_EQ(eurox::delimiter_name('|'), "'|'");
}

}  // namespace
