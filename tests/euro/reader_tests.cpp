// The EUROX reader through the loaded module: what it hands the host's numeric
// reader, what it returns, and which bytes of the host's memory it writes.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "module_fixture.hpp"

namespace {

using morvanel_test::bits_of;
using morvanel_test::kMissingBits;
using morvanel_test::LoadedModuleTest;
namespace code = hostsim::status_code;

// Differs from the 8 found after a numeric read, so an untouched result info can be told from a
// written one.
constexpr std::int32_t kUntouchedInfo = 77;

// One field with what must happen to it: the texts handed on, the status and the exact bits of the
// value. An empty list of texts means the reader decides without the host's numeric reader.
struct field_case {
  std::string field;
  std::vector<std::string> handed;  // texts given to standard_numeric_read, in order
  hostsim::status status;
  std::uint64_t value_bits;
  std::optional<std::int32_t> width = std::nullopt;  // default: the field's length
  std::int32_t decimals = 0;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its field.
std::ostream& operator<<(std::ostream& out, const field_case& c) {
  return out << '"' << c.field << '"';
}

// Under a UTF-8 host encoding the euro sign is 'E'.
class ReaderTest : public LoadedModuleTest {};
class FieldTable : public ReaderTest, public ::testing::WithParamInterface<field_case> {};

TEST_P(FieldTable, ReadsAsExpected) {
  const field_case& c = GetParam();
  hostsim::reader_routine read = eurox();
  ASSERT_NE(read, nullptr);
  // Switched on only after eurox() has run its two queries, so the log holds just what reading the
  // field causes.
  host_.controls().set_recording(true);

  hostsim::reader_call_builder call;
  call.set_field(c.field).set_decimals(c.decimals).set_result_info(kUntouchedInfo);
  if (c.width) {
    call.set_width(*c.width);
  }
  EXPECT_EQ(call.call(read), c.status);
  EXPECT_EQ(handed_texts(), c.handed);
  // Bits are compared because == would take -0.0 for 0.0 and would never find a missing value, a
  // NaN, equal to itself.
  EXPECT_EQ(call.value_bits(), c.value_bits) << std::hex << call.value_bits();
  // Result info becomes 8 once a text has been handed on, even if it was refused; a field settled
  // earlier leaves it alone.
  EXPECT_EQ(call.result_info(), c.handed.empty() ? kUntouchedInfo : 8);
  for (const auto& record : host_.controls().numeric_reads()) {
    // The decimals reach the numeric reader as given; the reader does not apply them itself.
    EXPECT_EQ(hostsim::decode_reader_call(record.call).decimals, c.decimals);
  }
}

// Eight digits more than the 32 bytes the reader hands on.
const std::string k40Digits = "1234567890123456789012345678901234567890";

// "E1.234,56" loses its E, the swap makes "1,234.56", and dropping commas leaves "1234.56". For
// the same reason "-." ends with no digits, its point having become a dropped comma, while "-,"
// still hands on ".". With two decimals "1234" becomes 12.34, but "1234.56" has its own point and
// is not scaled. A width of 5 on "E1.234.567,8" covers "1.234" and gives 1234.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldTable,
    ::testing::Values(
        field_case{"E1.234,56", {"1234.56"}, 0, bits_of(1234.56)},
        field_case{"E1.234.567,89", {"1234567.89"}, 0, bits_of(1234567.89)},
        field_case{"  E5", {"5"}, 0, bits_of(5)},
        field_case{"(1.234,56)", {"1234.56"}, 0, bits_of(-1234.56)},
        field_case{"-1.234,56", {"1234.56"}, 0, bits_of(-1234.56)},
        field_case{"E-5", {"5"}, 0, bits_of(-5)}, field_case{"E -5", {"5"}, 0, bits_of(-5)},
        field_case{"--5", {"5"}, 0, bits_of(-5)}, field_case{"(-5)", {"5"}, 0, bits_of(-5)},
        // a trailing minus is refused, then dropped: the value stays positive
        field_case{"1.234,56-", {"1234.56-", "1234.56"}, 0, bits_of(1234.56)},
        field_case{"1.234", {"1234"}, 0, bits_of(1234)},
        field_case{"1,5%", {"1.5"}, 0, bits_of(1.5)},
        field_case{"$ 1.000", {"1000"}, 0, bits_of(1000)},
        field_case{"1,234.56", {"1.23456"}, 0, bits_of(1.23456)},
        field_case{"(0)", {"0"}, 0, bits_of(-0.0)},
        // the host reads a lone '.' as missing; a missing value is never negated
        field_case{"-,", {"."}, 0, kMissingBits},
        field_case{"-.", {}, code::sign_without_digits, kMissingBits},
        field_case{"E", {}, 0, kMissingBits}, field_case{"E   ", {}, 0, kMissingBits},
        field_case{"    ", {}, 0, kMissingBits}, field_case{"", {}, 0, kMissingBits},
        field_case{"-", {}, code::sign_without_digits, kMissingBits},
        field_case{"(", {}, code::sign_without_digits, kMissingBits},
        field_case{"---", {}, code::sign_without_digits, kMissingBits},
        field_case{"12(3", {}, code::misplaced_parenthesis, kMissingBits},
        field_case{"((5", {}, code::misplaced_parenthesis, kMissingBits},
        field_case{"-(5)", {}, code::misplaced_parenthesis, kMissingBits},
        // only one euro sign is taken off, and none after a sign
        field_case{"EE5", {"E5", "E5"}, code::invalid_number, kMissingBits},
        field_case{"-E5", {"E5", "E5"}, code::invalid_number, kMissingBits},
        // a letter whose upper-case form is the euro byte
        field_case{"e5", {"5"}, 0, bits_of(5)},
        field_case{
            k40Digits, {k40Digits.substr(0, 32)}, 0, bits_of(12345678901234567890123456789012.0)},
        field_case{"12345", {"123"}, 0, bits_of(123), 3},
        field_case{"1.234,56", {"1234.56"}, 0, bits_of(1234.56), std::nullopt, 2},
        field_case{"1234", {"1234"}, 0, bits_of(12.34), std::nullopt, 2},
        // the width counts from the byte after the euro sign
        field_case{"E1.234.567,8", {"1234"}, 0, bits_of(1234), 5},
        field_case{"1.234", {}, 0, kMissingBits, 0}));

// A width and decimals with at least one of them out of range, and the status that names the limit
// broken.
struct limit_case {
  std::int32_t width;
  std::int32_t decimals;
  hostsim::status status;
};

class LimitTable : public ReaderTest, public ::testing::WithParamInterface<limit_case> {};

TEST_P(LimitTable, RefusesBeforeWritingAnything) {
  const limit_case& c = GetParam();
  hostsim::reader_routine read = eurox();
  host_.controls().set_recording(true);
  hostsim::reader_call_builder call;
  call.set_field("1.234,56").set_width(c.width).set_decimals(c.decimals).set_check_limits(true);
  // Recognisable values in both outputs: a refusal must leave them as they are, and not even store
  // a missing value.
  call.set_value_bits(0x1122334455667788u).set_result_info(kUntouchedInfo);
  EXPECT_EQ(call.call(read), c.status);
  EXPECT_EQ(call.value_bits(), 0x1122334455667788u);
  EXPECT_EQ(call.result_info(), kUntouchedInfo);
  EXPECT_TRUE(host_.controls().numeric_reads().empty());
}

// Widths 0 and 33 and decimals -1 and 32 are just outside the limits. In the last case both are
// wrong, and the status shows which test came first.
INSTANTIATE_TEST_SUITE_P(Limits, LimitTable,
                         ::testing::Values(limit_case{0, 0, code::width_below_minimum},
                                           limit_case{33, 0, code::width_above_maximum},
                                           limit_case{8, -1, code::decimals_below_minimum},
                                           limit_case{8, 32, code::decimals_above_maximum},
                                           // the width is tested first
                                           limit_case{0, 40, code::width_below_minimum}));

TEST_F(ReaderTest, LimitsAtTheirEdgesPassAndWithoutTheFlagNothingIsTested) {
  hostsim::reader_routine read = eurox();
  hostsim::reader_call_builder call;
  // The largest width and decimals that pass. The width is far more than the 8 bytes of the field,
  // so the field's length ends the read.
  call.set_field("1.234,56").set_width(32).set_decimals(31).set_check_limits(true);
  EXPECT_EQ(call.call(read), 0u);
  EXPECT_EQ(call.value(), 1234.56);

  // Width 33 and decimals -1 are refused when limits are checked; with the flag off the same field
  // reads normally.
  call.set_field("1.234,56").set_width(33).set_decimals(-1).set_check_limits(false);
  EXPECT_EQ(call.call(read), 0u);
  EXPECT_EQ(call.value(), 1234.56);
}

TEST_F(ReaderTest, ARefusedFirstReadIsRetriedOnceWithTheSameText) {
  hostsim::reader_routine read = eurox();
  host_.controls().set_recording(true);
  host_.controls().refuse_numeric_reads(1, 0x80001234u);
  hostsim::reader_call_builder call;
  // The text has no trailing minus to drop, so the second attempt hands on exactly what the first
  // did. The sign taken off before the first read must still be applied after the second.
  call.set_field("-1.234,56");
  EXPECT_EQ(call.call(read), 0u);
  EXPECT_EQ(handed_texts(), (std::vector<std::string>{"1234.56", "1234.56"}));
  EXPECT_EQ(call.value(), -1234.56);

  // Without this the two reads above would be counted again below.
  host_.controls().clear_call_log();
  // Both attempts are refused. There is no third, and the host's own status goes back to the
  // caller unchanged.
  host_.controls().refuse_numeric_reads(2, 0x80001234u);
  call.set_field("-1.234,56").set_result_info(0);
  EXPECT_EQ(call.call(read), 0x80001234u);
  EXPECT_EQ(handed_texts().size(), 2u);
  // Result info is written even though the call failed.
  EXPECT_EQ(call.result_info(), 8);
}

TEST_F(ReaderTest, OnlyResultInfoAndTheValueAreWrittenIntoHostMemory) {
  hostsim::reader_routine read = eurox();
  host_.controls().set_recording(true);
  alignas(8) unsigned char value_area[24];
  std::memset(value_area, 0xEE, sizeof value_area);

  hostsim::reader_call_builder call;
  // The result goes to the middle 8 of 24 bytes, leaving 8 guard bytes on either side to show a
  // write outside the value.
  call.set_field("(1.234,56)").fill_host_bytes(0x5A).set_result(value_area + 8);
  call.set_result_info(kUntouchedInfo);
  // Taken after the last setter, so that any later difference was made by the call.
  const std::array<std::uint8_t, 80> before = call.bytes();
  ASSERT_EQ(call.call(read), 0u);

  std::array<std::uint8_t, 80> after = call.bytes();
  std::int32_t info;
  std::memcpy(&info, after.data() + 0x24, sizeof info);
  EXPECT_EQ(info, 8);
  // Puts the old result info back, the one field that may change, so the whole 80 bytes can then
  // be compared at once.
  std::memcpy(after.data() + 0x24, before.data() + 0x24, 4);
  EXPECT_EQ(after, before);

  double value;
  std::memcpy(&value, value_area + 8, sizeof value);
  EXPECT_EQ(value, -1234.56);
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23}) {
    EXPECT_EQ(value_area[i], 0xEE) << "byte " << i;
  }

  // Every byte the host keeps for itself reaches the numeric reader unchanged.
  ASSERT_EQ(host_.controls().numeric_reads().size(), 1u);
  const auto handed = host_.controls().numeric_reads()[0].call;
  for (std::size_t i = 0; i < 80; ++i) {
    // The handed record is the caller's with only the width, the input pointer and the length
    // replaced. The result info at 0x24 is compared too and must still hold 77 at that moment.
    const bool rewritten = i < 0x04 || (i >= 0x08 && i < 0x14);  // width, input, length
    if (!rewritten) {
      EXPECT_EQ(handed[i], before[i]) << "byte " << i;
    }
  }
}

TEST_F(ReaderTest, UnalignedHostRecordIsReadAndWrittenBytewise) {
  hostsim::reader_routine read = eurox();
  hostsim::reader_call_builder call;
  call.set_field("E1.234,56");
  // One byte more than the 80 of the record. Starting at offset 1 of an aligned buffer puts its
  // 4-byte and 8-byte fields on unaligned addresses.
  alignas(8) unsigned char buffer[81];
  const auto record = call.bytes();
  // The copy still points at the field and the value held by the builder. That is why the result
  // info is read from the buffer below, but the value from call.
  std::memcpy(buffer + 1, record.data(), record.size());
  ASSERT_EQ(read(buffer + 1), 0u);
  std::int32_t info;
  std::memcpy(&info, buffer + 1 + 0x24, sizeof info);
  EXPECT_EQ(info, 8);
  EXPECT_EQ(call.value(), 1234.56);
}

TEST_F(ReaderTest, NegativeWidthOrLengthReadsAsMissing) {
  hostsim::reader_routine read = eurox();
  host_.controls().set_recording(true);
  // Each pair has one negative number and one usable one, so either alone must be enough to make
  // the field missing.
  for (auto [width, length] : {std::pair{-1, 5}, std::pair{5, -1}}) {
    hostsim::reader_call_builder call;
    call.set_field("12345").set_width(width).set_length(length);
    EXPECT_EQ(call.call(read), 0u);
    EXPECT_EQ(call.value_bits(), kMissingBits);
  }
  // The reader settles this itself: a negative count must never reach the numeric reader.
  EXPECT_TRUE(host_.controls().numeric_reads().empty());
}

TEST_F(ReaderTest, AFieldCostsOneLookupAndNoAllocation) {
  // Obtained before the count is taken, because the queries allocate the list blocks and the euro
  // state.
  hostsim::reader_routine read = eurox();
  host_.controls().set_recording(true);
  const auto allocations = host_.controls().host_allocator().allocation_count() +
                           host_.controls().registry_allocator().allocation_count();
  hostsim::reader_call_builder call;
  // The trailing minus makes the reader hand on two texts, "1234.56-" and then "1234.56", so the
  // single lookup holds for the retry as well.
  call.set_field("E1.234,56-");
  call.call(read);
  std::size_t lookups = 0;
  for (const auto& c : host_.controls().call_log()) {
    // The comparison adds 1 for each match.
    lookups += c.name == "registry_lookup";
  }
  EXPECT_EQ(lookups, 1u);
  EXPECT_EQ(host_.controls().host_allocator().allocation_count() +
                host_.controls().registry_allocator().allocation_count(),
            allocations);

  // An all-blank field needs no euro sign at all.
  host_.controls().clear_call_log();
  call.set_field("   ");
  call.call(read);
  EXPECT_TRUE(host_.controls().call_log().empty());
}

// The sign rule for values whose exponent bits are all ones, and for zero.
TEST_F(ReaderTest, SignIsAppliedUnlessTheValueIsNaNOrInfinite) {
  hostsim::reader_routine read = eurox();
  struct produced {
    std::uint64_t given;
    std::uint64_t expected;
  };
  // Infinity, the quiet NaN and the missing value have all exponent bits set and must come back
  // bit for bit. Flipping the sign of kMissingBits would turn 0xFFFFD1... into 0x7FFFD1..., which
  // is no longer the host's missing value. Zero has no such exponent and becomes -0.0.
  const std::uint64_t inf = bits_of(std::numeric_limits<double>::infinity());
  const std::uint64_t nan = bits_of(std::numeric_limits<double>::quiet_NaN());
  for (const produced p :
       {produced{inf, inf}, produced{nan, nan}, produced{kMissingBits, kMissingBits},
        produced{0, bits_of(-0.0)}, produced{bits_of(2.5), bits_of(-2.5)}}) {
    // Stands in for whatever the 7 would give, while the parentheses around it still ask for a
    // negative value.
    host_.controls().script_numeric_value(p.given);
    hostsim::reader_call_builder call;
    call.set_field("(7)");
    ASSERT_EQ(call.call(read), 0u);
    EXPECT_EQ(call.value_bits(), p.expected) << std::hex << p.given;
  }
}

// Without a euro state the reader takes 'E' as the euro sign.
class NoEuroStateTest : public LoadedModuleTest {
 protected:
  // With WINDOWS-1252 an existing state would hold 0x80, so accepting 'E' proves that the fallback
  // is in use. Under UTF-8 the two would look the same.
  NoEuroStateTest() : LoadedModuleTest(hostsim::encoding_id::windows_1252) {}

  void expect_e_is_the_euro_sign(hostsim::reader_routine read) {
    hostsim::reader_call_builder call;
    call.set_field("E1.234,56");
    EXPECT_EQ(call.call(read), 0u);
    EXPECT_EQ(call.value(), 1234.56);
    // The literal is split because a hex escape takes in every hex digit that follows, and the 5
    // would become part of it.
    call.set_field(
        "\x80"
        "5");  // WINDOWS-1252's own euro byte is now a plain byte
    EXPECT_NE(call.call(read), 0u);
  }
};

TEST_F(NoEuroStateTest, WhenThereIsNoOwnerRecord) {
  // Set before eurox() runs its queries, so no state is created at all.
  host_.controls().set_no_owner_record(true);
  expect_e_is_the_euro_sign(eurox());
}

TEST_F(NoEuroStateTest, WhenTheStateCouldNotBeAllocated) {
  // The state's allocation fails while the host allocator still serves the lists, so a routine is
  // handed out all the same.
  host_.controls().registry_allocator().fail_from(1);
  hostsim::reader_routine read = eurox();
  ASSERT_NE(read, nullptr);
  // One report for both queries: only the routine query asks for the state.
  ASSERT_EQ(host_.controls().failures().size(), 1u);
  EXPECT_EQ(host_.controls().failures()[0].code, 1016);
  EXPECT_EQ(host_.controls().failures()[0].detail, 1016);
  expect_e_is_the_euro_sign(read);
}

TEST_F(NoEuroStateTest, WhenTheKeyIsNotBound) {
  hostsim::reader_routine read = eurox();
  hostsim::host other(hostsim::encoding_id::windows_1252);
  // The state was prepared in host_, but the routine now runs against a host whose registry lacks
  // the key. It must look the key up again on each call, since a remembered state would still give
  // 0x80.
  module_.attach(other);
  expect_e_is_the_euro_sign(read);
  // The fixture's destructor checks only host_, so this second host is checked here.
  EXPECT_EQ(other.controls().misuse_count(), 0u);
}

// The counterpart of the tests above: with the state in place the same encoding reads 0x80 as the
// sign.
TEST_F(NoEuroStateTest, TheResolvedEuroByteIsTakenOff) {
  morvanel_test::expect_reads_a_euro_field(eurox());
}

}  // namespace
