// What the first bytes of an input decide: a byte order mark to drop, to
// convert from or to refuse, and a binary file not to be read line by line.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input/binary_input_check.hpp"
#include "input/byte_order_mark.hpp"
#include "param_name.hpp"

namespace {

using namespace std::string_literals;
using eurox::byte_order_mark;
using eurox::mark_action;

struct mark_case {
  const char* name;
  std::string start;
  std::string input_encoding;
  byte_order_mark mark;
  std::size_t length;
  mark_action action;
};

class ByteOrderMark : public ::testing::TestWithParam<mark_case> {};

TEST_P(ByteOrderMark, IsFoundAndHandled) {
  const eurox::detected_mark found = eurox::detect_byte_order_mark(GetParam().start);
  EXPECT_EQ(found.mark, GetParam().mark);
  EXPECT_EQ(found.length, GetParam().length);
  EXPECT_EQ(eurox::mark_action_for(found.mark, GetParam().input_encoding), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, ByteOrderMark,
    ::testing::Values(mark_case{"Utf8Dropped",
                                "\xEF\xBB\xBF"
                                "Datum;Betrag\n",
                                "UTF-8", byte_order_mark::utf8, 3, mark_action::drop},
                      mark_case{"Utf8NameInAnyCase",
                                "\xEF\xBB\xBF"
                                "5",
                                "utf8", byte_order_mark::utf8, 3, mark_action::drop},
                      mark_case{"Utf8KeptUnderAnotherEncoding",
                                "\xEF\xBB\xBF"
                                "5",
                                "ISO-8859-1", byte_order_mark::utf8, 3, mark_action::keep},
                      mark_case{"Utf16LeConverted",
                                "\xFF\xFE"
                                "5\0"s,
                                "UTF-8", byte_order_mark::utf16le, 2, mark_action::convert},
                      mark_case{"Utf16BeConverted",
                                "\xFE\xFF\0"
                                "5"s,
                                "UTF-8", byte_order_mark::utf16be, 2, mark_action::convert},
                      mark_case{"Utf16KeptUnderASingleByteEncoding",
                                "\xFF\xFE"
                                "5\0"s,
                                "WINDOWS-1252", byte_order_mark::utf16le, 2, mark_action::keep},
                      mark_case{"Utf32LeBeforeUtf16Le", "\xFF\xFE\0\0"s, "UTF-8",
                                byte_order_mark::utf32le, 4, mark_action::refuse},
                      mark_case{"Utf32Be", "\0\0\xFE\xFF"s, "UTF-8", byte_order_mark::utf32be, 4,
                                mark_action::refuse},
                      mark_case{"PartOfAMarkIsNone", "\xEF\xBB", "UTF-8", byte_order_mark::none, 0,
                                mark_action::keep},
                      mark_case{"MarkLaterIsNone", "5\xEF\xBB\xBF", "UTF-8", byte_order_mark::none,
                                0, mark_action::keep},
                      mark_case{"Empty", "", "UTF-8", byte_order_mark::none, 0, mark_action::keep}),
    test_names::param_name);

TEST(ByteOrderMark, RefusalNamesTheEncodingAndTheOption) {
  EXPECT_EQ(eurox::refused_mark_message("umsatz.txt", byte_order_mark::utf32be),
            "umsatz.txt: starts with a UTF-32BE byte order mark, and UTF-32 input is not read: "
            "convert it first (iconv -f UTF-32 -t UTF-8), or name the input's real encoding with "
            "--input-encoding");
}

// The first bytes are read only until they can be the start of no other mark:
// a line typed at a terminal is not held back.
TEST(ByteOrderMark, MoreBytesAreWaitedForOnlyWhileTheyCanMatter) {
  const struct {
    std::string start;
    bool may_grow;
  } cases[] = {{"", true},
               {"\xFF", true},
               {"\xFF\xFE", true},  // UTF-32LE begins so
               {"\xFF\xFE"
                "5",
                false},
               {"\xFF\xFE\0\0"s, false},
               {"\xEF\xBB", true},
               {"\xEF\xBB\xBF", false},
               {"\xFE\xFF", false},
               {"\0\0\xFE"s, true},
               {"\0"
                "5"s,
                false},
               {"5", false},
               {"5\n", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(eurox::may_grow_into_mark(c.start), c.may_grow) << ::testing::PrintToString(c.start);
  }
}

struct binary_case {
  const char* name;
  std::string block;
  bool binary;
};

class BinaryInput : public ::testing::TestWithParam<binary_case> {};

TEST_P(BinaryInput, IsToldFromText) {
  EXPECT_EQ(eurox::looks_binary(GetParam().block), GetParam().binary);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BinaryInput,
    ::testing::Values(
        binary_case{"Csv", "Datum;Betrag\r\n01.02.2024;\"1.234,56\"\r\n\f", false},
        binary_case{"Latin1", "W\xE4hrung;\xA4\n", false}, binary_case{"Empty", "", false},
        binary_case{"NulAnywhere", "1\n2\n3\0"s, true},
        binary_case{"Utf16WithoutMark", "5\0\n\0"s, true},
        binary_case{"ManyControls",
                    "\x01\x02\x03\x04\x05\x06"
                    "ab",
                    true},
        binary_case{"FewControlsInALine", "1\x01\x02\x03", false},  // fewer than 4
        binary_case{"ControlsAreRare", "\x01\x02\x03\x04" + std::string(40, 'x'), false},
        binary_case{"EscapeSequencesAreText", "\x1B[1m5\x1B[0m\n\x1B[1m6\x1B[0m", false}),
    test_names::param_name);

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

// UTF-16 without a mark is binary to the check; the message then says how
// to read it, when the NULs fall as mostly ASCII text in UTF-16 has them.
TEST(BinaryInput, Utf16WithoutMarkIsToldByItsOrder) {
  using eurox::utf16_order;
  const struct {
    std::string block;
    std::optional<utf16_order> order;
  } cases[] = {{"D\0a\0t\0\t\0\xDC\0\r\0\n\0"s, utf16_order::little_endian},
               {"\0D\0a\0t\0\xE4\0\n"s, utf16_order::big_endian},
               // Half the units beyond ASCII are still text in UTF-16.
               {"\xAC\x20"
                "5\0\xAC\x20"
                "6\0"s,
                utf16_order::little_endian},
               // A surrogate pair's second unit may hold a NUL.
               {repeated("5\0"s, 20) + "\x3D\xD8\x00\xDE", utf16_order::little_endian},
               {"\x3D\xD8\x00\xDE"
                "5\0"s,
                std::nullopt},               // mostly no ASCII
               {"5\0"s, std::nullopt},       // one unit says nothing
               {"\0\0\0\0"s, std::nullopt},  // NULs in both bytes
               {"ab\0cd\n"s, std::nullopt},  // a NUL in a UTF-8 text
               {"\x7F"
                "ELF\x02\x01\x01\0\0\0\0\0"s,
                std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(eurox::looks_like_utf16(c.block), c.order) << ::testing::PrintToString(c.block);
  }
  EXPECT_EQ(eurox::unmarked_utf16_message("konto.txt", utf16_order::big_endian),
            "konto.txt: looks like UTF-16BE without a byte order mark; not read "
            "(--input-encoding UTF-16BE reads it)");
}

}  // namespace
