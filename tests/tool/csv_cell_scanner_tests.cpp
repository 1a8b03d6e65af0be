// The CSV cell scanner on the cases of RFC 4180 and on the lenient forms it
// reads as libcsv does (the csv_cells fuzz target compares the two at large).
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <string>
#include <utility>
#include <vector>

#include "csv/csv_cell_scanner.hpp"

namespace {

struct cell {
  std::string content;
  std::size_t start;
  std::size_t end;
  bool ends_record;
  bool unclosed = false;  // the input ended inside its quotes

  bool operator==(const cell&) const = default;
};

void PrintTo(const cell& c, std::ostream* os) {
  *os << "{\"" << c.content << "\", " << c.start << ", " << c.end
      << (c.ends_record ? ", ends record" : "") << (c.unclosed ? ", unclosed}" : "}");
}

struct scanner_case {
  const char* name;
  std::string text;
  std::vector<cell> cells;
};

// The cells of `text` given to the scanner in pieces of `piece` bytes, with
// their places in the whole text.
std::vector<cell> scan_all(const std::string& text, std::size_t piece) {
  std::vector<cell> cells;
  eurox::csv_cell_scanner scanner(',');
  std::size_t from = 0;        // where the next piece begins
  std::size_t open_start = 0;  // where a cell going on past a piece began
  do {
    const std::string_view bytes = std::string_view(text).substr(from, piece);
    scanner.scan(bytes, from + bytes.size() == text.size(), [&](const eurox::csv_cell& c) {
      cells.push_back({std::string(c.content), c.began_before ? open_start : from + c.start,
                       from + c.end, c.ended_by != eurox::cell_end::delimiter,
                       c.ended_by == eurox::cell_end::unclosed_quote});
    });
    if (scanner.pending().open && !scanner.pending().began_before) {
      open_start = from + scanner.pending().start;
    }
    from += bytes.size();
  } while (from < text.size());
  return cells;
}

class CsvCellScanner : public ::testing::TestWithParam<scanner_case> {};

// Whole, and in pieces of every size from one byte, which carry cells over.
TEST_P(CsvCellScanner, FindsTheCellsAndTheirBytes) {
  const scanner_case& c = GetParam();
  for (std::size_t piece = 1; piece <= c.text.size() + 1; ++piece) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    EXPECT_EQ(scan_all(c.text, piece), c.cells);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvCellScanner,
    ::testing::Values(
        scanner_case{"RecordsEndedByCrlf",
                     "aaa,bbb\r\nzzz,yyy\r\n",
                     {{"aaa", 0, 3, false},
                      {"bbb", 4, 7, true},
                      {"zzz", 9, 12, false},
                      {"yyy", 13, 16, true}}},
        scanner_case{
            "LastRecordWithoutLineBreak",
            "a,b\r\nc,d",
            {{"a", 0, 1, false}, {"b", 2, 3, true}, {"c", 5, 6, false}, {"d", 7, 8, true}}},
        scanner_case{
            "QuotedCells", "\"aaa\",\"b,b\"\n", {{"aaa", 0, 5, false}, {"b,b", 6, 11, true}}},
        scanner_case{"LineBreakInsideQuotes",
                     "\"a\r\nb\",c\n",
                     {{"a\r\nb", 0, 6, false}, {"c", 7, 8, true}}},
        scanner_case{"DoubledQuote", "\"b\"\"bb\"\n", {{"b\"bb", 0, 7, true}}},
        scanner_case{
            "EmptyCells", ",\"\",\n", {{"", 0, 0, false}, {"", 1, 3, false}, {"", 4, 4, true}}}),
    test_names::param_name);

INSTANTIATE_TEST_SUITE_P(
    Lenient, CsvCellScanner,
    ::testing::Values(
        scanner_case{"BlankLinesBetweenRecordsAreSkipped", "\n\r\na\n\n", {{"a", 3, 4, true}}},
        scanner_case{
            "QuoteInsideAnUnquotedCell", "a\"b,c\n", {{"a\"b", 0, 3, false}, {"c", 4, 5, true}}},
        // After a closing quote another byte keeps the cell quoted.
        scanner_case{"TextAfterAClosingQuote", "\"a\"b,c\"\n", {{"a\"b,c", 0, 7, true}}},
        scanner_case{"UnclosedQuoteRunsToTheEnd", "\"a,\nb", {{"a,\nb", 0, 5, true, true}}},
        scanner_case{"UnclosedAfterADoubledQuote",
                     "x,\"a\"\"",
                     {{"x", 0, 1, false}, {"a\"", 2, 6, true, true}}},
        scanner_case{"QuoteAtTheVeryEnd", "\"a\"", {{"a", 0, 3, true}}},
        scanner_case{"DelimiterAtTheEnd", "a,", {{"a", 0, 1, false}, {"", 2, 2, true}}},
        scanner_case{
            "BlanksStay", " a , \"b\" \n", {{" a ", 0, 3, false}, {" \"b\" ", 4, 9, true}}}),
    test_names::param_name);

// A cell's end is searched sixteen bytes at a time: every length of cell
// across two such blocks, ended by each of the delimiter, CR and LF, with
// bytes that come close to them (other delimiters, a tab, a quote within).
TEST(CsvCellScannerLongCells, EndAtEveryPlaceInABlock) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char end : {',', '\r', '\n'}) {
      std::string content;
      for (std::size_t i = 0; i < length; ++i) {
        content.push_back("x;\t\"|9"[i % 6]);
      }
      SCOPED_TRACE("length " + std::to_string(length) + ", end " + std::to_string(int{end}));
      const std::string text = "a," + content + end + "b";
      const bool breaks = end != ',';
      const std::vector<cell> expected{{"a", 0, 1, false},
                                       {content, 2, 2 + length, breaks},
                                       {"b", 3 + length, 4 + length, true}};
      EXPECT_EQ(scan_all(text, text.size()), expected);
    }
  }
}

// Of a cell that goes on from piece to piece, the scanner keeps what it may
// hold and counts the rest; a cell within one piece is all there.
TEST(CsvCellScannerBound, KeepsTheFirstBytesOfALongCell) {
  eurox::csv_cell_scanner scanner(',', 4);
  std::vector<std::pair<std::string, std::size_t>> seen;
  const auto on_cell = [&](const eurox::csv_cell& c) {
    seen.emplace_back(std::string(c.content), c.content_length);
  };
  scanner.scan("abcdef,\"gh", false, on_cell);
  ASSERT_TRUE(scanner.pending().open);
  EXPECT_EQ(scanner.pending().column, 1u);
  EXPECT_EQ(scanner.pending().start, 7u);
  scanner.scan("ijkl\"\"mn", false, on_cell);
  EXPECT_TRUE(scanner.pending().began_before);
  scanner.scan("\",z\n", true, on_cell);
  EXPECT_FALSE(scanner.pending().open);
  const std::vector<std::pair<std::string, std::size_t>> expected{
      {"abcdef", 6}, {"ghij", 9}, {"z", 1}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
