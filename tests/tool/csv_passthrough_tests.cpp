// The CSV passthrough in process. Simple records that end in the bytes fed
// are read apart from the cell scanner; fed a byte at a time, no record ends
// in the bytes, so every record goes through the scanner. The two must
// give the same output, messages and counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "input/encoding_converter.hpp"
#include "output/csv_rewrite_sink.hpp"
#include "output/outcome_printer.hpp"
#include "pipeline/csv_passthrough.hpp"

namespace {

struct reading {
  std::string out;
  std::string messages;
  eurox::chunk_totals totals;
};

class CsvPassthrough : public ::testing::Test {
 protected:
  // Fed to one passthrough in pieces of `piece` bytes (all at once for 0).
  reading read(std::string_view csv, const eurox::csv_columns& columns, std::size_t piece = 0) {
    reading r;
    eurox::csv_passthrough cells(reader_, sink_, columns, to_utf8_, "f.csv", 1);
    const std::size_t step = piece == 0 ? csv.size() + 1 : piece;
    for (std::size_t at = 0; at < csv.size(); at += step) {
      cells.feed(csv.substr(at, step), r.out, r.messages);
    }
    cells.finish(r.out, r.messages);
    r.totals = cells.totals();
    return r;
  }

  static void expect_same(const reading& whole, const reading& bytewise, std::string_view csv) {
    ASSERT_EQ(whole.out, bytewise.out) << csv;
    ASSERT_EQ(whole.messages, bytewise.messages) << csv;
    ASSERT_EQ(whole.totals.fields, bytewise.totals.fields) << csv;
    ASSERT_EQ(whole.totals.refused, bytewise.totals.refused) << csv;
    ASSERT_EQ(whole.totals.lenient, bytewise.totals.lenient) << csv;
    ASSERT_EQ(whole.totals.widest, bytewise.totals.widest) << csv;
    ASSERT_EQ(whole.totals.messages, bytewise.totals.messages) << csv;
  }

  eurox::module_session session_{MORVANEL_MODULE_PATH, eurox::host_settings{}};
  eurox::field_reader reader_{session_.eurox_routine(), eurox::field_settings{},
                              eurox::encoding_converter("UTF-8", "WINDOWS-1252")};
  eurox::outcome_printer printer_{eurox::print_settings{}, "UTF-8", "WINDOWS-1252"};
  eurox::csv_rewrite_sink sink_{printer_};
  eurox::encoding_converter to_utf8_{"UTF-8", "UTF-8"};
};

eurox::csv_columns columns(std::vector<bool> chosen, std::size_t header_cells = 0,
                           std::size_t header_filled = 0) {
  eurox::csv_columns c;
  c.chosen.listed = std::move(chosen);
  c.header_cells = header_cells;
  c.header_filled = header_filled;
  return c;
}

TEST_F(CsvPassthrough, SimpleRecordsAreReadAsTheScannerReadsThem) {
  struct example {
    const char* csv;
    eurox::csv_columns columns;
    const char* out;
  };
  const example examples[] = {
      // An empty cell is a missing value.
      {"a;1.234,56\r\nb;(7,50)\n\nc;\n", columns({false, true}), "a;1234.56\r\nb;-7.5\n\nc;.\n"},
      // A quote inside a cell is a byte like any other; one in front quotes it.
      {"x\"y;2,5\n\"q;r\";3\n", columns({false, true}), "x\"y;2.5\n\"q;r\";3\n"},
      // With a header of two cells: a record of three is not read.
      {"a;1,5\nb;2,5;c\nd;3,5", columns({false, true}, 2, 2), "a;1.5\nb;2,5;c\nd;3.5"},
      // Quoted cells: the quotes go with a value read; "" is an empty cell,
      // which the header's count leaves aside at the end (a filled one is
      // not); quotes inside a chosen cell are the scanner's.
      {"\"1.234,56\"\n\"2,5\";\"\"\n\"a\"\"b\"\n\"7\";\"x\ny\"\n", columns({true}, 1, 1),
       "1234.56\n2.5;\"\"\n\"a\"\"b\"\n\"7\";\"x\ny\"\n"},
      // A lone CR ends a record too; a refused cell stays as it stood.
      {"9,90-;\r1.0;€ 4\n", columns({true, true}), "-9.9;.\r1.0;4\n"},
  };
  for (const example& e : examples) {
    const reading whole = read(e.csv, e.columns);
    EXPECT_EQ(whole.out, e.out) << e.csv;
    expect_same(whole, read(e.csv, e.columns, 1), e.csv);
  }
}

TEST_F(CsvPassthrough, RandomRecordsGiveTheSameWholeAndByteByByte) {
  const std::vector<std::string> cells = {
      "1.234,56", "-5",    "(3,50)",       "€ 7,00",   "",           "abc",    "9,90-", "0.123",
      "1 234,5",  "ab\"c", "\"x;y\"",      "\"\"",     "\"a\"\"b\"", "12,5 %", " 8 ",   "€",
      "-",        "1.2.3", "\"1.234,56\"", "\"p\nq\"", "\"a\"b\"",   "\"open"};
  const std::vector<std::string> breaks = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n"};
  std::mt19937 random(20261225);
  const auto pick = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 2000; ++round) {
    std::string csv;
    const std::size_t records = pick(6);
    for (std::size_t r = 0; r < records; ++r) {
      const std::size_t count = 1 + pick(5);
      for (std::size_t c = 0; c < count; ++c) {
        csv += (c == 0 ? "" : ";") + cells[pick(cells.size())];
      }
      if (r + 1 < records || pick(2) == 0) {
        csv += breaks[pick(breaks.size())];
      }
    }
    std::vector<bool> chosen(1 + pick(5));
    for (std::size_t c = 0; c < chosen.size(); ++c) {
      chosen[c] = pick(2) == 0;
    }
    const std::size_t header = pick(3) == 0 ? 0 : 1 + pick(5);
    const eurox::csv_columns choice = columns(chosen, header, header == 0 ? 0 : 1 + pick(header));
    const reading whole = read(csv, choice);
    expect_same(whole, read(csv, choice, 1), csv);
    expect_same(whole, read(csv, choice, 1 + pick(12)), csv);
  }
}

}  // namespace
