// Values as written: positional digits over the range of amounts, exponent
// form beyond, and exactly N decimals rounded from the double itself.
#include "output/value_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "hostsim/standard_numeric.hpp"
#include "param_name.hpp"

namespace {

// One row of the tables below. A count in decimals fixes the digits after the point; kShortest
// asks for the fewest digits that read back to the same double.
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

// Positional digits run from 1e-7 up to, but not including, 1e21. Doubles just below 1e21 lie
// 131072 apart, so 999999999999999868928 is the last one before it. Infinity ignores the 2
// decimals.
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

// 1.005 is stored as slightly less than 1.005, so two decimals give 1.00, while 0.125000001 lies
// above the tie at 0.125 and goes up. A count of decimals keeps 1e22 positional, where the
// shortest form has an exponent.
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

// The three calls append to one string: "." from the default form, nothing from the empty text,
// then "NA". The 2 decimals add nothing to a missing value.
TEST(MissingValue, IsTheChosenText) {
  std::string out;
  eurox::append_value(out, hostsim::kMissingValueBits);
  eurox::append_value(out, hostsim::kMissingValueBits, eurox::value_form{2, ""});
  eurox::append_value(out, hostsim::kMissingValueBits, eurox::value_form{kShortest, "NA"});
  EXPECT_EQ(out, ".NA");
}

}  // namespace

// Whole cents, and decimals of up to 15 significant digits, are written by
// paths of their own; they give the shortest digits to_chars gives, on such
// decimals of every size, on doubles near them and on doubles that are none.
TEST(ValueText, CentsAreTheShortestDigits) {
  std::mt19937_64 random(20261225);
  // An ASSERT in the lambda returns from the lambda alone, so after a failure the loops go on to
  // the next value.
  const auto expect_shortest = [](double value) {
    if (value != 0 && !(std::fabs(value) >= 1e-7 && std::fabs(value) < 1e21)) {
      return;  // written with an exponent, as the cases above show
    }
    // The longest text here has a sign, "0.", six zeros and 17 digits, 26 characters, so 64 leave
    // room.
    char text[64];
    // The format has to be given: plain to_chars takes the shorter notation and would write
    // 100000000 as 1e+08.
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    ASSERT_EQ(error, std::errc());
    std::string out;
    eurox::append_value(out, std::bit_cast<std::uint64_t>(value));
    ASSERT_EQ(out, std::string(text, end)) << std::hexfloat << value;
  };
  for (int i = 0; i < 300000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 16);
    long long most = 1;
    for (int d = 0; d < digits; ++d) {
      most *= 10;
    }
    // With 3 digits, most is 1000 and cents falls in 0 to 999 or, shifted by half, in -500 to 499.
    const long long cents = static_cast<long long>(random() % static_cast<std::uint64_t>(most)) -
                            (random() % 2 == 0 ? 0 : most / 2);
    const double value = static_cast<double>(cents) / 100;
    expect_shortest(value);
    // 1e300 only gives the direction. The double after 0.29 needs 17 digits, 0.29000000000000004,
    // so it must not be taken for whole cents.
    expect_shortest(std::nextafter(value, 1e300));
    expect_shortest(std::nextafter(value, -1e300));
    expect_shortest(static_cast<double>(cents) / 1000);
  }
  // Decimals of up to 15 significant digits at every scale the quicker paths
  // take (and a little beyond), the doubles beside them, and zeros.
  for (int i = 0; i < 300000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    unsigned long long most = 1;
    for (int d = 0; d < digits; ++d) {
      most *= 10;
    }
    const auto mantissa = static_cast<double>(random() % most);
    const int scale = static_cast<int>(random() % 24) - 8;  // 10^-8 to 10^15
    // Puts the leading digit of a full-length mantissa at 10^scale: 456 with 3 digits gives 45.6
    // for scale 1 and 0.0456 for scale -2. Dividing twice keeps each power at 10^16 or less, which
    // a double holds exactly; a single division could need 10^24.
    double value = scale >= 0 ? mantissa / std::pow(10.0, digits - 1 - scale)
                              : mantissa / std::pow(10.0, digits - 1) / std::pow(10.0, -scale);
    if (random() % 2 == 0) {
      value = -value;
    }
    expect_shortest(value);
    expect_shortest(std::nextafter(value, 1e300));
    expect_shortest(std::nextafter(value, -1e300));
  }
  // Chosen edges, such as 15 nines after the point against 16, on either side of the 15
  // significant digits.
  for (const double value : {0.01,
                             -0.01,
                             0.29,
                             1.005,
                             9999999999999.99,
                             10000000000000.0,
                             -9999999999999.99,
                             99999999999999.99,
                             0.1 + 0.2,
                             1e15 / 100,
                             1e-7,
                             -1e-7,
                             0.999999999999999,
                             0.9999999999999999,
                             999999999999999.0,
                             999999999999999.9,
                             1e15,
                             123456789012345.6,
                             0.0,
                             -0.0}) {
    expect_shortest(value);
  }
}

// With --output-decimals the digits are the double's own value rounded half
// to even, as to_chars gives them: on amounts, on doubles beside them, on
// exact ties (k / 2^j), on any bit pattern, and at every count of decimals.
TEST(ValueText, FixedDecimalsAreToCharsDigits) {
  std::mt19937_64 random(20270105);
  const auto expect_fixed = [](double value, int decimals) {
    // Random bit patterns include infinities and NaNs, which have no decimals to compare.
    if (!std::isfinite(value)) {
      return;
    }
    // The largest double has 309 digits before the point; with a sign, the point and 30 decimals
    // that makes 341 characters.
    char text[400];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    ASSERT_EQ(error, std::errc());
    std::string out;
    eurox::append_value(out, std::bit_cast<std::uint64_t>(value), eurox::value_form{decimals, "."});
    ASSERT_EQ(out, std::string(text, end)) << std::hexfloat << value << ", " << decimals;
  };
  for (int i = 0; i < 400000; ++i) {
    const int decimals = static_cast<int>(random() % 31);
    // The cast comes before the subtraction, since in unsigned arithmetic a small draw would wrap
    // instead of going negative.
    const auto cents = static_cast<long long>(random() % 100000000000000) - 50000000000000;
    const double amount = static_cast<double>(cents) / 100;
    expect_fixed(amount, decimals);
    expect_fixed(std::nextafter(amount, 1e300), decimals);
    expect_fixed(static_cast<double>(cents) / 1000, decimals);
    // k / 2^j is exact in a double, so real ties occur: 5 / 8 is 0.625, which two decimals round
    // to the even 0.62.
    expect_fixed(std::ldexp(static_cast<double>(random() % 4096), -static_cast<int>(random() % 14)),
                 decimals);
    expect_fixed(std::bit_cast<double>(random()), decimals);
    // The shift leaves 53 bits, as many as a double holds, so the conversion does not round.
    expect_fixed(
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 70),
        decimals);
  }
  // 1.8e19 and 2e19 lie on either side of 2^64, and 5e-324 is the smallest double above zero.
  for (const double tie : {0.125, 0.375, 2.5, 3.5, -0.5, 0.0625, -0.0, 0.0, 5e-324, 1.8e19, 2e19}) {
    for (int decimals = 0; decimals <= 30; ++decimals) {
      expect_fixed(tie, decimals);
    }
  }
}
