// What the first bytes of an input decide: a byte order mark to drop or to
// refuse, and a binary file not to be read line by line.
#include <gtest/gtest.h>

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
                      mark_case{"Utf16LeRefused",
                                "\xFF\xFE"
                                "5\0"s,
                                "UTF-8", byte_order_mark::utf16le, 2, mark_action::refuse},
                      mark_case{"Utf16BeRefused",
                                "\xFE\xFF\0"
                                "5"s,
                                "UTF-8", byte_order_mark::utf16be, 2, mark_action::refuse},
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
  EXPECT_EQ(eurox::refused_mark_message("umsatz.txt", byte_order_mark::utf16le),
            "umsatz.txt: starts with a UTF-16LE byte order mark, and UTF-16 input is not read "
            "line by line: convert it first (iconv -f UTF-16 -t UTF-8), or name the input's real "
            "encoding with --input-encoding");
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

}  // namespace
