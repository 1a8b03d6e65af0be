// lines_in: the line count that numbers the next chunk's lines, sixteen bytes
// at a time. Every position of a line feed within a vector, and bytes that
// differ from it in one bit, which a loose comparison would count.
#include <gtest/gtest.h>

#include <string>

#include "input/line_count.hpp"

namespace {

using namespace std::string_literals;

struct line_count_case {
  std::string bytes;
  std::uint64_t lines;
};

TEST(LinesIn, CountsWhatReadChunkReads) {
  const line_count_case cases[] = {
      {"", 0},
      {"\n", 1},
      {"5", 1},
      {"1\n2", 2},
      {"1\r\n2\r\n", 2},
      {"\n\n\n\n\n\n\n\n", 8},
      {"\n\n\n\n\n\n\n\n\n", 9},
      {"1234567\n1234567\n", 2},
      // 0x0A with its top bit, 0x0B, 0x08, 0x8A and the other bytes around a line feed.
      {"\x8A\x0B\x08\x0E\x2A\x4A\x0A\x09\x8A\x0B", 2},
      {"\0\0\0\0\0\0\0\0\0\n"s, 1},
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\n\xFF", 2},
      // A borrow out of a line feed's byte must not make the next byte 0x0B one.
      {"\n\x0B\n\x0B\n\x0B\n\x0B", 5},
  };
  for (const line_count_case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(eurox::lines_in(c.bytes), c.lines);
  }
}

TEST(LinesIn, LineFeedAtEveryPlaceOfAWord) {
  for (const char fill : {'\x8A', '\x0B', '\x0E', '\x00'}) {
    for (std::size_t length = 1; length <= 24; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string bytes(length, fill);
        bytes[at] = '\n';
        SCOPED_TRACE("fill " + std::to_string(static_cast<unsigned char>(fill)) + ", length " +
                     std::to_string(length) + ", line feed at " + std::to_string(at));
        // A last line without a line feed counts too.
        EXPECT_EQ(eurox::lines_in(bytes), at + 1 == length ? 1u : 2u);
      }
    }
  }
}

}  // namespace
