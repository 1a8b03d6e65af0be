// A field in a message: what a terminal would hide is spelled out, valid
// characters stay as they are, and a long field is cut with its length.
#include "common/visible_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "param_name.hpp"

namespace {

using namespace std::string_literals;
using eurox::field_bytes;

// The field is a std::string rather than a char pointer so that it can hold a NUL, as the
// ShortEscapes row does with its s literal.
struct visible_case {
  const char* name;
  std::string field;
  field_bytes kind;
  std::string shown;
};

class VisibleText : public ::testing::TestWithParam<visible_case> {};

TEST_P(VisibleText, ShowsWhatATerminalWouldHide) {
  EXPECT_EQ(eurox::visible(GetParam().field, GetParam().kind), GetParam().shown);
}

// Valid but hidden characters appear as <U+XXXX>, bytes that form no valid UTF-8 as \xNN one by
// one, and a backslash is doubled so that it can't be mistaken for an escape. ED A0 80 would
// decode to a surrogate, so it is shown as bytes. Some literals are split because a hex escape
// would swallow a following hex digit, such as the D of Datum.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleText,
    ::testing::Values(
        visible_case{"PlainStaysPlain", "€1.234,56 Währung", field_bytes::utf8,
                     "€1.234,56 Währung"},
        visible_case{"NonBreakingSpace", "1\u00A0234,56", field_bytes::utf8, "1<U+00A0>234,56"},
        visible_case{"NarrowNoBreakSpace", "1\u202F234", field_bytes::utf8, "1<U+202F>234"},
        visible_case{"ByteOrderMark",
                     "\xEF\xBB\xBF"
                     "Datum",
                     field_bytes::utf8, "<U+FEFF>Datum"},
        visible_case{"ZeroWidthSpace", "5\u200B", field_bytes::utf8, "5<U+200B>"},
        visible_case{"ShortEscapes", "\t1\r\n\0\\"s, field_bytes::utf8, "\\t1\\r\\n\\0\\\\"},
        visible_case{"OtherControls", "\x1B[2J\x7F", field_bytes::utf8, "<U+001B>[2J<U+007F>"},
        visible_case{"C1Control", "\xC2\x85", field_bytes::utf8, "<U+0085>"},
        visible_case{"InvalidUtf8Bytes", "4,5\xE4\xFC", field_bytes::utf8, "4,5\\xE4\\xFC"},
        visible_case{"TruncatedSequence", "1\xE2\x82", field_bytes::utf8, "1\\xE2\\x82"},
        visible_case{"OverlongForm", "\xC0\xAF", field_bytes::utf8, "\\xC0\\xAF"},
        visible_case{"EncodedSurrogate", "\xED\xA0\x80", field_bytes::utf8, "\\xED\\xA0\\x80"},
        visible_case{"RawShowsEveryHighByte",
                     "\x80"
                     "1,5\xA0",
                     field_bytes::raw, "\\x801,5\\xA0"},
        visible_case{"FourByteCharacter", "\xF0\x9F\x92\xB6", field_bytes::utf8,
                     "\xF0\x9F\x92\xB6"}),
    test_names::param_name);

// The limit counts bytes of the field, not of the text shown: 4 NULs become 8 characters. In
// "ab€cd" the limit of 3 falls inside the three-byte euro sign, which is kept whole, so 5 of the 7
// bytes are shown.
TEST(VisibleText, ALongFieldIsCutAndItsLengthGiven) {
  EXPECT_EQ(eurox::visible(std::string(100000, '\0'), field_bytes::utf8, 4),
            "\\0\\0\\0\\0... (100000 bytes)");
  // A character is never split; a field of exactly the limit is not cut.
  EXPECT_EQ(eurox::visible("ab€cd", field_bytes::utf8, 3), "ab€... (7 bytes)");
  EXPECT_EQ(eurox::visible("abcd", field_bytes::utf8, 4), "abcd");
}

// A name is never cut; on Windows its backslashes separate folders.
TEST(VisibleText, NamesAreShownWholeWithTheirSeparators) {
  const std::string name = std::string(200, 'a') + "\\b\nc\xFF";
#ifdef _WIN32
  EXPECT_EQ(eurox::visible_name(name), std::string(200, 'a') + "\\b\\nc\\xFF");
#else
  EXPECT_EQ(eurox::visible_name(name), std::string(200, 'a') + "\\\\b\\nc\\xFF");
#endif
}

}  // namespace
