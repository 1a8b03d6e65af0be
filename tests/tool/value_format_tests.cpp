// Values as written: positional digits over the range of amounts, exponent
// form beyond, and exactly N decimals rounded from the double itself.
#include "output/value_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "hostsim/standard_numeric.hpp"
#include "param_name.hpp"

namespace {

struct value_case {
  const char* name;
  double value;
  int decimals;
  const char* text;
};

class ValueText : public ::testing::TestWithParam<value_case> {};

TEST_P(ValueText, IsWrittenAsExpected) {
  std::string out;
  eurox::append_value(out, std::bit_cast<std::uint64_t>(GetParam().value),
                      eurox::value_form{GetParam().decimals});
  EXPECT_EQ(out, GetParam().text);
}

constexpr int kShortest = eurox::value_form::kShortest;

INSTANTIATE_TEST_SUITE_P(
    Shortest, ValueText,
    ::testing::Values(value_case{"Integer", 120000, kShortest, "120000"},
                      value_case{"HundredMillion", 100000000, kShortest, "100000000"},
                      value_case{"NegativeRound", -900000, kShortest, "-900000"},
                      value_case{"SmallFraction", 0.0005, kShortest, "0.0005"},
                      value_case{"Cents", 1234.56, kShortest, "1234.56"},
                      value_case{"NegativeZero", -0.0, kShortest, "-0"},
                      value_case{"Zero", 0.0, kShortest, "0"},
                      value_case{"LowestPositional", 1e-7, kShortest, "0.0000001"},
                      value_case{"BelowPositional", 9.9e-8, kShortest, "9.9e-08"},
                      value_case{"HighestPositional", 999999999999999868928.0, kShortest,
                                 "999999999999999868928"},
                      value_case{"FromExponent", 1e21, kShortest, "1e+21"},
                      value_case{"ManyDigits", 1.2345678901234567e+31, kShortest,
                                 "1.2345678901234567e+31"},
                      value_case{"ShortestRoundTrip", 0.1 + 0.2, kShortest, "0.30000000000000004"},
                      value_case{"Infinity", std::numeric_limits<double>::infinity(), 2, "inf"}),
    test_names::param_name);

INSTANTIATE_TEST_SUITE_P(
    Decimals, ValueText,
    ::testing::Values(value_case{"PadsWithZeros", 408, 2, "408.00"},
                      value_case{"NoDecimals", 2.5, 0,
                                 "2"},  // ties to even, as the double is exact
                      value_case{"RoundsTheDoubleNotItsShortText", 1.005, 2, "1.00"},
                      value_case{"RoundsUp", 0.125000001, 2, "0.13"},
                      value_case{"NegativeZero", -0.0, 2, "-0.00"},
                      value_case{"LargeStaysPositional", 1e22, 1, "10000000000000000000000.0"}),
    test_names::param_name);

TEST(MissingValue, IsTheChosenText) {
  std::string out;
  eurox::append_value(out, hostsim::kMissingValueBits);
  eurox::append_value(out, hostsim::kMissingValueBits, eurox::value_form{2, ""});
  eurox::append_value(out, hostsim::kMissingValueBits, eurox::value_form{kShortest, "NA"});
  EXPECT_EQ(out, ".NA");
}

}  // namespace
