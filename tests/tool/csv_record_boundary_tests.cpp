// Where runs of whole CSV records may be cut: at a line break outside quotes,
// with the quotes followed as the CSV reader follows them.
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <string>
#include <vector>

#include "input/record_boundary.hpp"

namespace {

using namespace std::string_literals;

struct boundary_case {
  const char* name;
  std::vector<std::string> pieces;  // arriving one after the other
  std::vector<std::size_t> ends;    // whole_records after each piece
};

class CsvRecordBoundary : public ::testing::TestWithParam<boundary_case> {};

TEST_P(CsvRecordBoundary, EndsAtTheLastLineBreakOutsideQuotes) {
  eurox::csv_record_boundary boundary(';');
  std::string bytes;
  for (std::size_t i = 0; i < GetParam().pieces.size(); ++i) {
    bytes += GetParam().pieces[i];
    EXPECT_EQ(boundary.whole_records(bytes), GetParam().ends[i]) << "after piece " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, CsvRecordBoundary,
    ::testing::Values(boundary_case{"Lines", {"a;b\nc;d\ne"}, {8}},
                      boundary_case{"NoEndYet", {"a;b"}, {0}},
                      boundary_case{"CarriageReturnEndsARecord", {"a\rb"}, {2}},
                      boundary_case{"LineBreakInsideQuotes", {"\"a\nb\";c\nd"}, {8}},
                      boundary_case{"DoubledQuoteStaysInside", {"\"a\"\"\nb\"\n"}, {8}},
                      // A quote inside an unquoted cell is a plain byte.
                      boundary_case{"QuoteInsideAnUnquotedCell", {"a\"b\nc"}, {4}},
                      // After a closing quote, anything but the delimiter or a line break
                      // keeps the cell quoted.
                      boundary_case{"ByteAfterAClosingQuote", {"\"a\"b\nc\"\nd"}, {8}},
                      boundary_case{"QuotedCellAfterADelimiter", {"x;\"a\r\nb\"\r\ny"}, {10}},
                      boundary_case{"OpenQuoteAtTheEnd", {"a\n\"open\n"}, {2}},
                      boundary_case{"OnlyQuotedCells", {"\"a\";\"b\"\n\"c\";\"d"}, {8}},
                      // Pieces that cut a quoted cell, a doubled quote and a closing quote.
                      boundary_case{"QuotedCellAcrossPieces", {"\"a\n", "b\"\n"}, {0, 6}},
                      boundary_case{"DoubledQuoteAcrossPieces", {"\"a\"", "\"\n\"\n"}, {0, 7}},
                      boundary_case{"ClosingQuoteAcrossPieces", {"\"a\"", "\nb"}, {0, 4}}),
    test_names::param_name);

TEST(CsvRecordBoundaryDrop, GoesOnAfterACut) {
  eurox::csv_record_boundary boundary(';');
  std::string bytes = "a\n\"b\nc";
  ASSERT_EQ(boundary.whole_records(bytes), 2u);
  boundary.drop(2);
  bytes.erase(0, 2);
  // Still inside the quoted cell that began before the cut.
  bytes += "\"\nd";
  EXPECT_EQ(boundary.whole_records(bytes), 6u);
}

TEST(LineBoundary, EndsAtTheLastLineFeed) {
  eurox::line_boundary boundary;
  std::string bytes = "1\n2\r";
  EXPECT_EQ(boundary.whole_records(bytes), 2u);
  boundary.drop(2);
  bytes.erase(0, 2);
  bytes += "\n\"3\n";
  EXPECT_EQ(boundary.whole_records(bytes), 6u);
}

}  // namespace
