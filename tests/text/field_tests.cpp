// Byte field primitives. Each field lives in a heap block of exactly its own
// length, so a read or write one byte past it shows under the address sanitizer.
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "text/field.hpp"

namespace morvanel {
namespace {

// A heap field holding exactly the given bytes, no terminator unless given.
class ExactField {
 public:
  // Copies the bytes as they are, so a function under test that searches for a NUL finds one only
  // if the case spelled it out.
  explicit ExactField(std::string_view bytes)
      : size_(bytes.size()), bytes_(std::make_unique<unsigned char[]>(bytes.size())) {
    std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  }
  unsigned char* data() { return bytes_.get(); }
  std::int32_t length() const { return static_cast<std::int32_t>(size_); }
  // Built from pointer and size, so NULs inside the field survive and a comparison covers the
  // whole block.
  std::string str() const {
    return std::string(reinterpret_cast<const char*>(bytes_.get()), size_);
  }

 private:
  std::size_t size_;
  std::unique_ptr<unsigned char[]> bytes_;
};

using namespace std::string_literals;

// --- span_not_char and find_char -------------------------------------------

struct ScanCase {
  // Becomes the test's name through param_name, so it must be unique within one instantiation and
  // use only letters, digits or underscores.
  const char* name;
  std::string field;
  // Passed to the functions as it stands and kept apart from the field's real size, so a case can
  // give a shorter, zero or negative length.
  std::int32_t length;
  // An int rather than a char, so that values outside 0 to 255 can be passed too.
  int byte;
  // Both results are zero-based indexes, with -1 when no byte within the length qualifies.
  std::int32_t span_not;  // span_not_char result
  std::int32_t find;      // find_char result
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

// Both scans run over the same bytes, so each case pins down the pair: where the run of the byte
// ends and where the byte first occurs.
TEST_P(ScanTest, FindsFirstDifferingAndFirstEqualByte) {
  const ScanCase& c = GetParam();
  ExactField field(c.field);
  EXPECT_EQ(span_not_char(field.data(), c.length, c.byte), c.span_not);
  EXPECT_EQ(find_char(field.data(), c.length, c.byte), c.find);
}

// In "   12" the blanks fill indexes 0 to 2, so the first other byte is at 3 and the first blank
// at 0. Cut to length 3, the digits fall outside and span_not_char gives -1. A byte value of 0x120
// counts as 0x20, the blank, and -1 counts as 0xFF, which is found at index 1 of "a\xff".
INSTANTIATE_TEST_SUITE_P(Cases, ScanTest,
                         testing::Values(ScanCase{"LeadingBlanks", "   12", 5, ' ', 3, 0},
                                         ScanCase{"NoLeadingBlank", "12   ", 5, ' ', 0, 2},
                                         ScanCase{"AllBlank", "     ", 5, ' ', -1, 0},
                                         ScanCase{"OnlyFirstLengthBytesCount", "   12", 3, ' ', -1,
                                                  0},
                                         ScanCase{"ParenAtStart", "(12)", 4, '(', 1, 0},
                                         ScanCase{"ParenAbsent", "12)", 3, '(', 0, -1},
                                         ScanCase{"ParenPastLength", "1(2", 1, '(', 0, -1},
                                         ScanCase{"MatchOnLastByte", "aaab", 4, 'b', 0, 3},
                                         ScanCase{"ZeroLength", "   12", 0, ' ', -1, -1},
                                         ScanCase{"NegativeLength", "   12", -1, ' ', -1, -1},
                                         // Only the low 8 bits of the byte value count.
                                         ScanCase{"HighBitsIgnored", "  x", 3, 0x100 + ' ', 2, 0},
                                         ScanCase{"NegativeByteValue", "a\xff", 2, -1, 0, 1},
                                         ScanCase{"HighByte", "\xe9\xe9z", 3, 0xE9, 2, 0}),
                         test_names::param_name);

// Length 5 is the telling one: a null text must give -1 even when the length claims there are
// bytes to read.
TEST(ScanNullText, ReturnsNoneForAnyLength) {
  for (std::int32_t length : {0, 5, -1}) {
    EXPECT_EQ(span_not_char(nullptr, length, ' '), -1) << length;
    EXPECT_EQ(find_char(nullptr, length, ' '), -1) << length;
  }
}

// --- squeeze_chars -----------------------------------------------------------

struct SqueezeCase {
  const char* name;
  // Cases with NULs inside need the s suffix, since a plain literal converted to std::string would
  // stop at the first NUL.
  std::string field;
  // With -1 the field is measured up to its first NUL, and its end is then marked by a NUL instead
  // of blanks.
  std::int32_t length;
  const char* set;
  // With -1 the set is measured up to its NUL; with 0 it is empty whatever the pointer holds.
  std::int32_t set_length;
  std::int32_t kept;
  // The expected content of the whole block, including bytes beyond the given length, which must
  // stay unchanged.
  std::string after;
};

class SqueezeTest : public testing::TestWithParam<SqueezeCase> {};

TEST_P(SqueezeTest, PacksSurvivorsAndFillsTail) {
  const SqueezeCase& c = GetParam();
  ExactField field(c.field);
  EXPECT_EQ(squeeze_chars(field.data(), c.length, c.set, c.set_length), c.kept);
  EXPECT_EQ(field.str(), c.after);
}

// "1,234,567.89" has 12 bytes; dropping two commas keeps 10, and the last 2 become blanks. With
// length 3, "1,2,3" is squeezed only in "1,2", which gives "12 ", and the trailing ",3" stays.
INSTANTIATE_TEST_SUITE_P(
    GivenLength, SqueezeTest,
    testing::Values(SqueezeCase{"Grouping", "1,234,567.89", 12, ",$%) ", 5, 10, "1234567.89  "},
                    SqueezeCase{"NothingSurvives", ",,,", 3, ",$%) ", 5, 0, "   "},
                    SqueezeCase{"Signs", "-(12", 4, "-(", 2, 2, "12  "},
                    SqueezeCase{"NulTerminatedSet", "1,234,567.89", 12, ",$%) ", -1, 10,
                                "1234567.89  "},
                    SqueezeCase{"NothingTakenOut", "1234", 4, ",", 1, 4, "1234"},
                    SqueezeCase{"LastByteDropped", "12)", 3, ",$%) ", 5, 2, "12 "},
                    // Only the first length bytes are squeezed; the rest is not the field.
                    SqueezeCase{"OnlyGivenLength", "1,2,3", 3, ",", 1, 2, "12 ,3"},
                    SqueezeCase{"EmptySet", "a b,c", 5, ",", 0, 5, "a b,c"},
                    SqueezeCase{"NullSetNegativeLength", "a b,c", 5, nullptr, -1, 5, "a b,c"},
                    SqueezeCase{"EmptyNulTerminatedSet", "a b,c", 5, "", -1, 5, "a b,c"},
                    // A NUL inside a field of given length is an ordinary byte.
                    SqueezeCase{"NulIsOrdinaryByte", "a\0b "s, 4, " ", 1, 3, "a\0b "s},
                    SqueezeCase{"HighBytes", "\xe9x\xe9", 3, "\xe9", 1, 1, "x  "}),
    test_names::param_name);

// "a b c" keeps 3 bytes, so abc lands at 0 to 2 and the new NUL at 3, while the old c at 4 and the
// old NUL at 5 remain. No blanks are filled in here. When nothing is dropped, the NUL goes back to
// where it was, still inside the block.
INSTANTIATE_TEST_SUITE_P(
    NulTerminated, SqueezeTest,
    testing::Values(
        // The new NUL follows the survivors; the old tail stays behind it.
        SqueezeCase{"OldTailKept", "a b c\0"s, -1, " ", 1, 3, "abc\0c\0"s},
        SqueezeCase{"NulSetToo", "1,2\0"s, -1, ",", -1, 2, "12\0\0"s},
        SqueezeCase{"EmptySetRewritesNulInPlace", "a b\0"s, -1, " ", 0, 3, "a b\0"s},
        SqueezeCase{"StopsAtFirstNul", "a \0 b\0"s, -1, " ", 1, 1, "a\0\0 b\0"s},
        // A length of 0 measured up to the NUL writes nothing.
        SqueezeCase{"EmptyString", "\0"s, -1, " ", 1, 0, "\0"s}),
    test_names::param_name);

// The field is made up of commas and a blank, so a call that ignored the zero length would drop
// the commas and change the text. A null text gives 0 even with -1, where there is no string to
// measure.
TEST(SqueezeEmptyText, ReturnsZeroAndWritesNothing) {
  ExactField field(", ,");
  EXPECT_EQ(squeeze_chars(field.data(), 0, ",", 1), 0);
  EXPECT_EQ(field.str(), ", ,");
  EXPECT_EQ(squeeze_chars(nullptr, -1, ",", 1), 0);
  EXPECT_EQ(squeeze_chars(nullptr, 0, ",", 1), 0);
}

// --- find_text -----------------------------------------------------------------

struct FindTextCase {
  const char* name;
  std::string text;
  std::int32_t length;
  const char* pattern;
  // As with the squeeze set, -1 means NUL-terminated and 0 means empty, even if the pointer leads
  // to text.
  std::int32_t pattern_length;
  std::int32_t found;
};

class FindTextTest : public testing::TestWithParam<FindTextCase> {};

TEST_P(FindTextTest, FindsFirstOccurrence) {
  const FindTextCase& c = GetParam();
  ExactField text(c.text);
  EXPECT_EQ(find_text(text.data(), c.length, c.pattern, c.pattern_length), c.found);
}

// For "aab" in "aaab" the try at 0 fails on its third byte, and the match at 1 overlaps the bytes
// already compared. In "ababac" the try at 0 fails on the fourth byte and "abac" starts at 2. An
// empty pattern is found at 0 whatever the text length, even -1, so that rule comes before the
// check for an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    testing::Values(FindTextCase{"Inside", "XEURO=80", 8, "EURO=", 5, 1},
                    FindTextCase{"NulTerminatedPattern", "XEURO=80", 8, "EURO=", -1, 1},
                    FindTextCase{"FirstOfTwo", "EURO=EURO=", 10, "EURO=", 5, 0},
                    FindTextCase{"LastCandidate", "abEURO=", 7, "EURO=", 5, 2},
                    FindTextCase{"CutByLength", "abEURO=", 6, "EURO=", 5, -1},
                    FindTextCase{"WholeText", "EURO=", 5, "EURO=", 5, 0},
                    FindTextCase{"PatternLongerThanText", "EURO", 4, "EURO=", 5, -1},
                    // A failed partial match must not skip the overlapping candidate.
                    FindTextCase{"OverlappingCandidates", "aaab", 4, "aab", 3, 1},
                    FindTextCase{"SelfOverlap", "ababac", 6, "abac", 4, 2},
                    FindTextCase{"NearMissOnly", "EURO-EUR", 8, "EURO=", 5, -1},
                    FindTextCase{"CaseMatters", "euro=80", 7, "EURO=", 5, -1},
                    FindTextCase{"ZeroTextLength", "EURO=", 0, "EURO=", 5, -1},
                    FindTextCase{"NegativeTextLength", "EURO=", -1, "EURO=", 5, -1},
                    FindTextCase{"EmptyPattern", "abc", 3, "EURO=", 0, 0},
                    FindTextCase{"EmptyPatternEmptyText", "abc", 0, "EURO=", 0, 0},
                    FindTextCase{"NullPatternNegativeLength", "abc", 3, nullptr, -1, 0},
                    FindTextCase{"EmptyNulTerminatedPattern", "abc", 3, "", -1, 0},
                    FindTextCase{"EmptyNulTerminatedPatternEmptyText", "", 0, "", -1, 0},
                    FindTextCase{"EmptyNulTerminatedPatternNegativeTextLength", "abc", -1, "", -1,
                                 0}),
    test_names::param_name);

// find_text over the hexadecimal digits with a one-byte pattern.
struct HexDigitCase {
  // Unsigned, so a byte above 0x7F such as 0xB0 can be written without a narrowing conversion.
  unsigned char digit;
  std::int32_t value;
};

class HexDigitLookup : public testing::TestWithParam<HexDigitCase> {};

// The digits stand in order of value, so the index found is the value itself: 'B' is at index 11.
// A byte that is no digit gives -1.
TEST_P(HexDigitLookup, YieldsDigitValue) {
  const HexDigitCase& c = GetParam();
  ExactField digits("0123456789ABCDEF");
  // A single byte with no NUL after it, so the search must rely on the pattern length of 1.
  ExactField pattern(std::string(1, static_cast<char>(c.digit)));
  EXPECT_EQ(find_text(digits.data(), digits.length(), pattern.data(), 1), c.value);
  // The same through the overload that callers use with the literal digit string.
  EXPECT_EQ(find_text("0123456789ABCDEF", 16, pattern.data(), 1), c.value);
}

// Lower-case 'b' is not found because the comparison is exact. The NUL gives -1 because the
// literal's own terminator is at index 16, just outside the length of 16.
INSTANTIATE_TEST_SUITE_P(Digits, HexDigitLookup,
                         testing::Values(HexDigitCase{'0', 0}, HexDigitCase{'9', 9},
                                         HexDigitCase{'A', 10}, HexDigitCase{'B', 11},
                                         HexDigitCase{'F', 15}, HexDigitCase{'b', -1},
                                         HexDigitCase{'G', -1}, HexDigitCase{'\0', -1},
                                         HexDigitCase{0xB0, -1}));

// --- justify_field -------------------------------------------------------------

struct JustifyCase {
  const char* name;
  std::string field;
  // L, R and C move the content, in either letter case; with another value the field is only
  // measured.
  char mode;
  std::string after;
  // Content runs from the first to the last byte that is not blank, inner blanks included, so "a
  // b" counts 3. The offset is the position after the move.
  std::int32_t content_length;
  std::int32_t content_offset;
};

class JustifyTest : public testing::TestWithParam<JustifyCase> {};

TEST_P(JustifyTest, MovesContentAndReportsIt) {
  const JustifyCase& c = GetParam();
  ExactField field(c.field);
  // No case expects -99, so an output that is never written fails the comparison.
  std::int32_t content_length = -99;
  std::int32_t content_offset = -99;
  justify_field(field.data(), field.length(), c.mode, &content_length, &content_offset);
  EXPECT_EQ(field.str(), c.after);
  EXPECT_EQ(content_length, c.content_length);
  EXPECT_EQ(content_offset, c.content_offset);
}

// "   ab " has 6 bytes and 2 of content, which leaves 4 spare: right puts the content at 4, centre
// at 2. In "ab   " the spare is 3, so centre puts 1 blank on the left and 2 on the right. In the
// far shifts the old and new places do not overlap, so the old one must be blanked as well.
INSTANTIATE_TEST_SUITE_P(
    Modes, JustifyTest,
    testing::Values(JustifyCase{"Left", "   ab ", 'L', "ab    ", 2, 0},
                    JustifyCase{"Right", "   ab ", 'R', "    ab", 2, 4},
                    JustifyCase{"CentreEvenSpare", "   ab ", 'C', "  ab  ", 2, 2},
                    JustifyCase{"OtherModeMeasuresOnly", "   ab ", 'X', "   ab ", 2, 3},
                    JustifyCase{"NulModeMeasuresOnly", "   ab ", '\0', "   ab ", 2, 3},
                    JustifyCase{"CentreOddSpareGoesRight", "ab   ", 'C', " ab  ", 2, 1},
                    JustifyCase{"CentreFromRight", "      ab", 'c', "   ab   ", 2, 3},
                    JustifyCase{"InnerBlankStays", " a b ", 'l', "a b  ", 3, 0},
                    JustifyCase{"LowerRight", "a b  ", 'r', "  a b", 3, 2},
                    // Shifts longer than the content: the gap between must be blank.
                    JustifyCase{"RightFarShift", "ab      ", 'R', "      ab", 2, 6},
                    JustifyCase{"LeftFarShift", "      ab", 'L', "ab      ", 2, 0},
                    JustifyCase{"AlreadyLeft", "ab  ", 'l', "ab  ", 2, 0},
                    JustifyCase{"AlreadyRight", "  ab", 'R', "  ab", 2, 2},
                    JustifyCase{"SingleByteCentre", "a", 'C', "a", 1, 0},
                    JustifyCase{"FullField", "abc", 'C', "abc", 3, 0},
                    // Only blank is a pad byte; a NUL is content.
                    JustifyCase{"NulIsContent", " \0a "s, 'L', "\0a  "s, 2, 0}),
    test_names::param_name);

// Without content the offset is 0 in every mode, although right would otherwise work out as 4 and
// centre as 2. These names may repeat those above because the instantiation prefix differs.
INSTANTIATE_TEST_SUITE_P(AllBlank, JustifyTest,
                         testing::Values(JustifyCase{"Left", "    ", 'L', "    ", 0, 0},
                                         JustifyCase{"Right", "    ", 'R', "    ", 0, 0},
                                         JustifyCase{"Centre", "    ", 'c', "    ", 0, 0},
                                         JustifyCase{"Other", "    ", 'X', "    ", 0, 0}),
                         test_names::param_name);

// Left mode would move "ab" if the length were ignored. Both outputs must still be set to 0, even
// though the field is left alone.
TEST(JustifyEmptyField, ReportsZeroAndTouchesNothing) {
  ExactField field("  ab");
  for (std::int32_t length : {0, -1, -100}) {
    std::int32_t content_length = -99;
    std::int32_t content_offset = -99;
    justify_field(field.data(), length, 'L', &content_length, &content_offset);
    EXPECT_EQ(content_length, 0) << length;
    EXPECT_EQ(content_offset, 0) << length;
    EXPECT_EQ(field.str(), "  ab") << length;
  }
}

// The three calls work on one field in turn, each starting from the previous result: left, then
// right, then centre. Their order matters to the expected texts.
TEST(JustifyOutParameters, NullAddressesAreSkipped) {
  ExactField field("   ab ");
  std::int32_t content_length = -99;
  justify_field(field.data(), field.length(), 'l', &content_length, nullptr);
  EXPECT_EQ(field.str(), "ab    ");
  EXPECT_EQ(content_length, 2);

  std::int32_t content_offset = -99;
  // Starts from "ab    ", so the content moves by 4 and the offset is reported although the length
  // address is null.
  justify_field(field.data(), field.length(), 'R', nullptr, &content_offset);
  EXPECT_EQ(field.str(), "    ab");
  EXPECT_EQ(content_offset, 4);

  // With both addresses null the move still happens: 4 spare bytes split into 2 on either side.
  justify_field(field.data(), field.length(), 'c', nullptr, nullptr);
  EXPECT_EQ(field.str(), "  ab  ");
}

}  // namespace
}  // namespace morvanel
