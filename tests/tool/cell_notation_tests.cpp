// What a cell's own marks tell of its notation, and a column's notation from
// its first records: the look-ahead that decides how an ambiguous cell
// ("31.255") is read.
#include "field/cell_notation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/cell_class.hpp"
#include "pipeline/column_finder.hpp"
#include "pipeline/column_notations.hpp"

namespace {

using eurox::cell_notation;
using eurox::column_notation;

// `ambiguous` is a number that both notations can read, `either` a cell that gives no evidence.
// One mark with three digits after it and one to three before it is ambiguous: 31.255 may be 31255
// or a little over 31. A fourth digit in front (1234.567), a lone 0 (0.275) or a second equal mark
// (1.234.567) settles it.
TEST(CellNotation, MarksTellTheNotationOrNot) {
  const struct {
    const char* cell;
    cell_notation tells;
  } cases[] = {
      {"12,50", cell_notation::european},
      {"-1.234,56", cell_notation::european},
      {"1.234.567", cell_notation::european},
      {"\"-405,55\"", cell_notation::european},
      {"1234,567", cell_notation::european},
      {"12.5", cell_notation::dot},
      {"5.96", cell_notation::dot},
      {"0.275", cell_notation::dot},
      {"1,234.56", cell_notation::dot},
      {"1,234,567", cell_notation::dot},
      {"1234.567", cell_notation::dot},
      {"1'234", cell_notation::dot},
      {"1\xE2\x80\x99"
       "234.50",
       cell_notation::dot},
      {"1.234", cell_notation::ambiguous},
      {"31.255", cell_notation::ambiguous},
      {"-1,234", cell_notation::ambiguous},
      {"€ 1.234", cell_notation::ambiguous},
      {"100", cell_notation::either},
      {"", cell_notation::either},
      {"Miete", cell_notation::either},
      {"31.12.2024", cell_notation::either},
      {"1,5\t2,5", cell_notation::either},
      {"1.23.4", cell_notation::either},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eurox::notation_of_cell(c.cell), c.tells) << c.cell;
  }
}

// One telling cell settles a column, and ambiguous or plain cells do not count against it: 31.255,
// 12.5 and 0.275 make column 1 dot. Column 3 has 1.83 beside -405,55, so it is mixed.
TEST(ColumnNotations, EachChosenColumnIsJudgedFromItsCells) {
  eurox::column_set chosen;
  chosen.listed = {false, true, true, true, true};
  // Column 1 dot, 2 European, 3 both, 4 only ambiguous cells; a record the
  // sample cuts off tells nothing.
  const std::string records =
      "a;31.255;1.234;1.83;1.000\n"
      "b;12.5;-50,00;\"-405,55\";2.000\n"
      "c;0.275;7;3;3.000\n"
      "d;1,5";
  // The last record has no line end. If its 1,5 counted, column 1 would hold both notations and
  // come out as mixed.
  const std::vector<column_notation> found =
      eurox::judge_column_notations(records, ';', chosen, false);
  // The result is indexed by column, as `listed` is. Column 0 is not listed and still has an
  // entry, european, though its cells are letters.
  const std::vector<column_notation> expected{column_notation::european, column_notation::dot,
                                              column_notation::european, column_notation::mixed,
                                              column_notation::undecided};
  EXPECT_EQ(found, expected);
}

}  // namespace

namespace {

using eurox::cell_class;

// Digits alone, with a minus in front or leading zeros, are an integer. A decimal or group mark,
// parentheses or a trailing minus make an amount, so -7 and 7- differ. Dates and times stay text
// despite their separators.
TEST(CellClass, AmountsAreToldFromWhatStaysAsItStands) {
  const struct {
    const char* cell;
    cell_class is;
  } cases[] = {
      {"-850,00", cell_class::amount},
      {"1.234", cell_class::amount},
      {"\xE2\x82\xAC"
       "4,99",
       cell_class::amount},
      {"(5,00)", cell_class::amount},
      {"12.5 %", cell_class::amount},
      {"2 500,00 kr", cell_class::amount},
      {"1'234", cell_class::amount},
      {"4.093,32 EUR", cell_class::amount},
      {"7-", cell_class::amount},
      {"0201", cell_class::integer},
      {"2024", cell_class::integer},
      {"-7", cell_class::integer},
      {"31.12.2024", cell_class::text},
      {"12:30", cell_class::text},
      {"2024-01-31", cell_class::text},
      {"DE00 1234 5678 9012", cell_class::text},
      {"2020=100", cell_class::text},
      {"Miete", cell_class::text},
      {"-", cell_class::placeholder},
      {"n/a", cell_class::placeholder},
      {"  ", cell_class::empty},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eurox::class_of_cell(c.cell), c.is) << c.cell;
  }
}

// The Kontostand line has an amount above the header, so the first amount alone cannot tell where
// the header is. Column 1 is still not reported: below the header it holds 0201 and 0815, which
// are integers.
TEST(ColumnFinder, TheHeaderIsBelowTheAccountLinesAndAboveTheAmounts) {
  const std::string records =
      "Konto;DE00 1234 5678\n"
      "Kontostand;4.093,32 EUR\n"
      "Datum;PLZ;Text;Betrag;Saldo\n"
      "01.02.2024;0201;Miete;-50,00;1.000,00\n"
      "02.02.2024;0815;Gutschrift;12,50;1.012,50\n";
  const eurox::found_columns found = eurox::find_columns(records, ';');
  ASSERT_TRUE(found.header_start.has_value());
  // `header_end` is one past the header's line break, so the range covers the whole line.
  EXPECT_EQ(records.substr(*found.header_start, found.header_end - *found.header_start),
            "Datum;PLZ;Text;Betrag;Saldo\n");
  EXPECT_EQ(found.columns, (std::vector<std::size_t>{3, 4}));
  EXPECT_EQ(found.header_cells, 5U);
}

// The first record already holds an amount, -50,00, so nothing above the amounts is left to be a
// header.
TEST(ColumnFinder, RecordsOfAmountsAloneHaveNoHeader) {
  const eurox::found_columns found =
      eurox::find_columns("01.02.2024;-50,00\n02.02.2024;12,50\n", ';');
  EXPECT_FALSE(found.header_start.has_value());
  EXPECT_EQ(found.columns, (std::vector<std::size_t>{1}));
}

}  // namespace
