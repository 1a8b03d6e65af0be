// The host's reader of plain numbers, called as a module calls it: through
// the service, with an 80-byte reader call record.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/reader_call.hpp"
#include "hostsim/standard_numeric.hpp"

namespace hostsim {
namespace {

// Written to the value before a read, so that a refusal which still stores something is noticed.
constexpr std::uint64_t kUntouched = 0x1122334455667788ull;

// Copies the bits out of a double. Comparing bits tells -0 from 0, which == on doubles does not,
// and also works for a missing value if it is a NaN.
std::uint64_t bits_of(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// The correctly rounded double of a decimal text in from_chars' own form.
std::uint64_t reference_bits(std::string_view text) {
  double v = 0;
  // std::from_chars takes no leading plus and no D exponent, so expected texts are written without
  // them: the case "+7" expects "7". Checking the end pointer makes sure the whole text was used,
  // not just a valid beginning.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_EQ(error, std::errc()) << text;
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return bits_of(v);
}

struct ReadCase {
  const char* name;
  std::string text;
  std::int32_t decimals;
  status expected_status;
  // From-chars text of the expected value; "missing" for the missing value;
  // empty when the value must stay untouched.
  std::string expected;
};

// GoogleTest prints the parameter of a failing case through this operator.
std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
  return out << c.name << " [" << c.text << "] decimals " << c.decimals;
}

// Each case gets a new fixture and so a new host, which keeps scripts and records of one case out
// of the next.
class StandardNumericRead : public testing::TestWithParam<ReadCase> {
 protected:
  host h;
};

TEST_P(StandardNumericRead, YieldsTheValueOrRefusesLeavingItAlone) {
  const ReadCase& c = GetParam();
  reader_call_builder call;
  // The value starts as kUntouched, so the checks below can tell a value left alone from a missing
  // value and from a number.
  call.set_field(c.text).set_decimals(c.decimals).set_value_bits(kUntouched);
  const status result = call.call(h.services().standard_numeric_read);
  EXPECT_EQ(result, c.expected_status) << status_text(result);
  if (c.expected.empty()) {
    EXPECT_EQ(call.value_bits(), kUntouched);
  } else if (c.expected == "missing") {
    EXPECT_EQ(call.value_bits(), kMissingValueBits);
  } else {
    EXPECT_EQ(call.value_bits(), reference_bits(c.expected)) << call.value();
  }
  EXPECT_EQ(call.result_info(), 0) << "result_info is the reader's, not the host's";
}

// More digits than a double can hold exactly. With 31 decimals the point falls behind the first
// digit, giving 1.2345678901234567890123456789012.
const std::string k32Digits = "12345678901234567890123456789012";

// Decimals count only when the text has neither a point nor an exponent: "12345" with 2 gives
// 123.45, but "123.4" stays 123.4 and "1E2" stays 100. Negative decimals are ignored. E and D, in
// either case, start an exponent. Blank, empty and lone-point fields are successful reads of the
// missing value. A zero stays zero under a huge exponent, as there is nothing to overflow, and
// "-0" keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Accepted, StandardNumericRead,
    testing::Values(
        ReadCase{"Empty", "", 0, 0, "missing"}, ReadCase{"AllBlank", "     ", 0, 0, "missing"},
        ReadCase{"LonePoint", ".", 0, 0, "missing"},
        ReadCase{"LonePointInBlanks", "  .  ", 3, 0, "missing"},
        ReadCase{"Integer", "5", 0, 0, "5"}, ReadCase{"BlanksAround", "  42   ", 0, 0, "42"},
        ReadCase{"Plus", "+7", 0, 0, "7"}, ReadCase{"Minus", "-7", 0, 0, "-7"},
        ReadCase{"BlankThenMinus", "  -7.25", 0, 0, "-7.25"},
        ReadCase{"NegativeZero", "-0", 0, 0, "-0"}, ReadCase{"PointFirst", ".5", 0, 0, "0.5"},
        ReadCase{"PointLast", "5.", 0, 0, "5"}, ReadCase{"OneTenth", "0.1", 0, 0, "0.1"},
        ReadCase{"Grouped", "1234567.89", 0, 0, "1234567.89"},
        ReadCase{"ThirtyTwoDigits", k32Digits, 0, 0, k32Digits},
        ReadCase{"ExponentUpper", "1E3", 0, 0, "1000"},
        ReadCase{"ExponentLower", "2.5e+2", 0, 0, "250"},
        ReadCase{"ExponentD", "1D3", 0, 0, "1000"},
        ReadCase{"PointThenExponent", "5.e3", 0, 0, "5000"},
        ReadCase{"ExponentDOnFraction", "-.25D1", 0, 0, "-2.5"},
        ReadCase{"ExponentLowerD", "-1.5d-3", 0, 0, "-0.0015"},
        ReadCase{"ExponentDWithBlanks", "  7.1D+02 ", 0, 0, "710"},
        ReadCase{"ZeroWithHugeExponent", "0e-99999", 0, 0, "0"},
        ReadCase{"Subnormal", "4.9e-324", 0, 0, "4.9e-324"},
        ReadCase{"LargestDouble", "1.7976931348623157e308", 0, 0, "1.7976931348623157e308"},
        ReadCase{"DecimalsScale", "12345", 2, 0, "123.45"},
        ReadCase{"DecimalsScaleRoundsOnce", "123456789", 2, 0, "1234567.89"},
        ReadCase{"DecimalsScaleNegative", "-5", 1, 0, "-0.5"},
        ReadCase{"DecimalsScaleWithPlus", "+5", 3, 0, "0.005"},
        ReadCase{"DecimalsScaleAllDigits", k32Digits, 31, 0, "1.2345678901234567890123456789012"},
        ReadCase{"DecimalsZero", "12345", 0, 0, "12345"},
        ReadCase{"DecimalsNegativeIgnored", "12345", -2, 0, "12345"},
        ReadCase{"PointWinsOverDecimals", "123.4", 2, 0, "123.4"},
        ReadCase{"ExponentWinsOverDecimals", "1E2", 2, 0, "100"},
        ReadCase{"DExponentWinsOverDecimals", "1D2", 2, 0, "100"},
        ReadCase{"LongPlainText", "1" + std::string(299, '0'), 0, 0, "1e299"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// A refusal leaves the value alone, so each expected text is empty. Infinity and NaN spellings
// need care, since std::from_chars would accept them. The Nul case gives its length explicitly, or
// the string would end before the zero byte. Range is judged after scaling: "5" with 400 decimals
// is 5e-400, too small for a double. Length matters where the text is not read as it stands: 300
// plain digits are accepted above, while 300 digits with a D exponent or with decimals to apply
// are too long.
INSTANTIATE_TEST_SUITE_P(
    Refused, StandardNumericRead,
    testing::Values(ReadCase{"InnerBlank", "1 2", 0, status_code::invalid_number, ""},
                    ReadCase{"TwoPoints", "1..2", 0, status_code::invalid_number, ""},
                    ReadCase{"ThreeParts", "1.2.3", 0, status_code::invalid_number, ""},
                    ReadCase{"Letters", "abc", 0, status_code::invalid_number, ""},
                    ReadCase{"LonePlus", "+", 0, status_code::invalid_number, ""},
                    ReadCase{"LoneMinus", "-", 0, status_code::invalid_number, ""},
                    ReadCase{"SignThenPoint", "-.", 0, status_code::invalid_number, ""},
                    ReadCase{"PlusThenPoint", "+.", 0, status_code::invalid_number, ""},
                    ReadCase{"PlusMinus", "+-5", 0, status_code::invalid_number, ""},
                    ReadCase{"TwoMinus", "--5", 0, status_code::invalid_number, ""},
                    ReadCase{"TrailingMinus", "5-", 0, status_code::invalid_number, ""},
                    ReadCase{"Parentheses", "(5)", 0, status_code::invalid_number, ""},
                    ReadCase{"Comma", "1,5", 0, status_code::invalid_number, ""},
                    ReadCase{"ExponentWithoutDigits", "1E", 0, status_code::invalid_number, ""},
                    ReadCase{"ExponentSignOnly", "1E+", 0, status_code::invalid_number, ""},
                    ReadCase{"ExponentAlone", "E5", 0, status_code::invalid_number, ""},
                    ReadCase{"PointExponent", ".E5", 0, status_code::invalid_number, ""},
                    ReadCase{"FractionalExponent", "1e5.5", 0, status_code::invalid_number, ""},
                    ReadCase{"Infinity", "inf", 0, status_code::invalid_number, ""},
                    ReadCase{"NotANumber", "nan", 0, status_code::invalid_number, ""},
                    ReadCase{"Hexadecimal", "0x10", 0, status_code::invalid_number, ""},
                    ReadCase{"Tab", "\t5", 0, status_code::invalid_number, ""},
                    ReadCase{"Nul", std::string("5\0", 2), 0, status_code::invalid_number, ""},
                    ReadCase{"MinusInfinity", "-inf", 0, status_code::invalid_number, ""},
                    ReadCase{"PlusNotANumber", "+nan", 0, status_code::invalid_number, ""},
                    ReadCase{"MinusPlus", "-+5", 0, status_code::invalid_number, ""},
                    ReadCase{"TwoExponents", "1e5D3", 0, status_code::invalid_number, ""},
                    ReadCase{"DWithoutDigits", "5d", 0, status_code::invalid_number, ""},
                    ReadCase{"PointThenD", ".D5", 0, status_code::invalid_number, ""},
                    ReadCase{"ScaledLetters", "12a", 2, status_code::invalid_number, ""},
                    ReadCase{"ScaledInfinity", "inf", 2, status_code::invalid_number, ""},
                    ReadCase{"ScaledTrailingMinus", "5-", 2, status_code::invalid_number, ""},
                    ReadCase{"ScaledInnerBlank", "1 2", 2, status_code::invalid_number, ""},
                    ReadCase{"Overflow", "1e400", 0, status_code::number_out_of_range, ""},
                    ReadCase{"OverflowD", "-1D400", 0, status_code::number_out_of_range, ""},
                    ReadCase{"UnderflowToZero", "1e-400", 0, status_code::number_out_of_range, ""},
                    ReadCase{"ScaledBelowRange", "5", 400, status_code::number_out_of_range, ""},
                    ReadCase{"RewriteTooLong", std::string(300, '1') + "D0", 0,
                             status_code::number_too_long, ""},
                    ReadCase{"ScaleTooLong", std::string(300, '1'), 2, status_code::number_too_long,
                             ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(StandardNumericReadRecord, ReadsWidthBytesOnly) {
  host h;
  const std::string field = "12345";
  reader_call_builder call;
  // The width is set after the field so that it replaces the width of five: the reader must stop
  // after "123" although more digits follow in memory.
  call.set_field(field).set_width(3);
  ASSERT_EQ(call.call(h.services().standard_numeric_read), 0u);
  EXPECT_EQ(call.value(), 123.0);
}

TEST(StandardNumericReadRecord, ZeroWidthIsMissingWhateverTheInput) {
  host h;
  reader_call_builder call;
  // With a width of zero there is nothing to read, so the null input must not be followed.
  call.set_input(nullptr).set_width(0).set_length(0);
  ASSERT_EQ(call.call(h.services().standard_numeric_read), 0u);
  EXPECT_EQ(call.value_bits(), kMissingValueBits);
}

TEST(StandardNumericReadRecord, NegativeWidthIsRefusedWithoutTouchingTheValue) {
  host h;
  reader_call_builder call;
  // The text itself is valid, so the refusal can come only from the width. A negative width is a
  // bad argument, unlike zero, which reads as missing.
  call.set_field("5").set_width(-1).set_value_bits(kUntouched);
  EXPECT_EQ(call.call(h.services().standard_numeric_read), status_code::bad_argument);
  EXPECT_EQ(call.value_bits(), kUntouched);
}

TEST(StandardNumericReadRecord, WritesOnlyThroughResult) {
  host h;
  reader_call_builder call;
  call.set_field("1.5").set_decimals(2).fill_host_bytes(0x5A).set_result_info(77);
  // The record is copied before the call and compared afterwards. The value changes while these
  // bytes stay the same, so it lies outside the record and is reached through the result pointer.
  // The decimals of 2 have no effect on "1.5", which has its own point.
  const auto before = call.bytes();
  ASSERT_EQ(call.call(h.services().standard_numeric_read), 0u);
  EXPECT_EQ(call.bytes(), before);
  EXPECT_EQ(call.value(), 1.5);
}

TEST(StandardNumericReadRecord, ResultNeedsNoAlignment) {
  host h;
  alignas(8) unsigned char area[16] = {};
  reader_call_builder call;
  // The area is aligned to 8, so area + 3 is surely misaligned. The eight bytes of the double fill
  // area[3] to area[10], and they are read back with memcpy because a direct load through such a
  // pointer is not allowed.
  call.set_field("0.1").set_result(area + 3);
  ASSERT_EQ(call.call(h.services().standard_numeric_read), 0u);
  double v;
  std::memcpy(&v, area + 3, sizeof v);
  EXPECT_EQ(bits_of(v), reference_bits("0.1"));
}

// Short decimals take a quicker path than from_chars; they must come out the
// same to the bit. Random digits of every count from 1 to 17 (past where the
// quicker path stops), the point at every place, with and without a sign.
TEST(StandardNumericReadRecord, ShortDecimalsAreTheNearestDouble) {
  host h;
  // A fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937_64 random(20261225);
  reader_call_builder call;
  int compared = 0;
  for (int count = 1; count <= 17; ++count) {
    for (int point = 0; point <= count; ++point) {
      for (int round = 0; round < 400; ++round) {
        std::string digits;
        for (int i = 0; i < count; ++i) {
          digits += static_cast<char>('0' + random() % 10);
        }
        // The point goes in front of digit number point: "507" gives ".507", "5.07" and "50.7" for
        // 0, 1 and 2. When point equals count, odd rounds end in a point ("507.") and even rounds
        // have none ("507"), so whole numbers are tried in both forms.
        std::string text = digits.substr(0, point) + (point < count || round % 2 ? "." : "") +
                           digits.substr(point);
        if (text == ".") {
          continue;
        }
        // One round in three is negative. The sign is inserted last, so it stands before a leading
        // point as well.
        if (round % 3 == 0) {
          text.insert(0, "-");
        }
        // The value is reset in each round; otherwise a result left from the round before could
        // pass for a new one.
        call.set_field(text).set_value_bits(kUntouched);
        ASSERT_EQ(call.call(h.services().standard_numeric_read), 0u) << text;
        ASSERT_EQ(call.value_bits(), reference_bits(text)) << text;
        ++compared;
      }
    }
  }
  // The loops make 68000 texts: 170 pairs of count and point, the sum of 2 to 18, with 400 rounds
  // each. The limit shows that few were skipped.
  EXPECT_GT(compared, 60000);
}

TEST(StandardNumericScript, RefusesTheNextCallsThenReadsAgain) {
  host h;
  // The next two reads return the given status without looking at the valid text or touching the
  // value. The script is then used up, and the third call reads 3 as usual.
  h.controls().refuse_numeric_reads(2, 0x8000BEEF);
  reader_call_builder call;
  call.set_field("3").set_value_bits(kUntouched);
  EXPECT_EQ(call.call(h.services().standard_numeric_read), 0x8000BEEFu);
  EXPECT_EQ(call.value_bits(), kUntouched);
  EXPECT_EQ(call.call(h.services().standard_numeric_read), 0x8000BEEFu);
  EXPECT_EQ(call.value_bits(), kUntouched);
  EXPECT_EQ(call.call(h.services().standard_numeric_read), 0u);
  EXPECT_EQ(call.value(), 3.0);
}

TEST(StandardNumericScript, FilterRefusesChosenTexts) {
  host h;
  // A filter returning 0 lets the read go on; another status is returned in place of the read. It
  // calls back() on the text, which is undefined for an empty one, so this filter suits only
  // fields with at least one character.
  h.controls().set_numeric_read_filter(
      [](std::string_view text) { return text.back() == '-' ? 0x8000F00Du : 0u; });
  reader_call_builder call;
  call.set_field("1234.56-");
  EXPECT_EQ(call.call(h.services().standard_numeric_read), 0x8000F00Du);
  call.set_field("1234.56");
  EXPECT_EQ(call.call(h.services().standard_numeric_read), 0u);
  h.controls().clear_numeric_read_script();
  call.set_field("1234.56-");
  // With the filter cleared the same text is still refused, now by the reader itself, and the
  // status shows which of the two answered.
  EXPECT_EQ(call.call(h.services().standard_numeric_read), status_code::invalid_number);
}

TEST(StandardNumericRecording, KeepsEachRecordAndTheTextHanded) {
  host h;
  h.controls().set_recording(true);
  const std::string field = "12,5xyz";
  reader_call_builder call;
  // The width of 4 cuts "12,5xyz" to "12,5". The recorded text must be that part and not the whole
  // field.
  call.set_field(field).set_width(4).set_decimals(1).set_flags(0x81).fill_host_bytes(0x3C);
  // Copied before the call, to check that the recording holds the record as it was handed over.
  // The read fails, and must be recorded all the same.
  const auto handed = call.bytes();
  EXPECT_EQ(call.call(h.services().standard_numeric_read), status_code::invalid_number);

  const auto reads = h.controls().numeric_reads();
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].call, handed);
  EXPECT_EQ(reads[0].text, "12,5");
  EXPECT_EQ(reads[0].result, status_code::invalid_number);
  const auto log = h.controls().call_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "standard_numeric_read");
  EXPECT_EQ(log[0].table, 0);
  EXPECT_EQ(log[0].slot, 305);
  EXPECT_EQ(log[0].text, "12,5");
  // The values are the width 4, the decimals 1, the length 7 of the whole field and the flags. The
  // length keeps its 7 because set_width changes the width alone.
  EXPECT_EQ(log[0].values, (std::vector<std::int64_t>{4, 1, 7, 0x81}));
}

}  // namespace
}  // namespace hostsim
