#include "output/value_format.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/hex_text.hpp"
#include "hostsim/standard_numeric.hpp"

namespace eurox {

namespace {

// Below this and from kExponentFrom up, positional digits would run long.
constexpr double kPositionalFrom = 1e-7;
constexpr double kExponentFrom = 1e21;

// Writes the decimal digits of `n` so that they end at `end`; returns where
// they begin. Two digits a step.
char* digits_before(char* end, unsigned long long n) noexcept {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* p = end;
  while (n >= 100) {
    const auto pair = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (n >= 10) {
    const auto pair = static_cast<std::size_t>(n) * 2;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  } else {
    *--p = static_cast<char>('0' + n);
  }
  return p;
}

constexpr int kMostDigits = 15;
constexpr double kPowersOfTen[kMostDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// When `value` is the double nearest a decimal of at most `decimals`
// decimals and at most 15 significant digits, that decimal, its trailing
// zeros dropped, is the shortest that reads back to it: no two decimals of 15
// digits or fewer share a double, so no shorter one reads back to it either.
// The value scaled by 10^decimals, rounded, is that decimal's digits n if
// there is one; (double)n / 10^decimals is the nearest double to n /
// 10^decimals, the division being rounded correctly, which checks it.
// Writes it and returns true, else false. A few dozen instructions, where the
// general shortest digits take some five hundred.
// Inline: with the 2 of the call for cents, its loops come out unrolled.
// With `all_decimals` the digits are written with all `decimals` decimals:
// the decimal is then the double's own value rounded to them, since the two
// lie less than half a unit of its last digit apart at 15 digits or fewer.
template <bool all_decimals = false>
[[gnu::always_inline]] inline bool append_short_decimal(std::string& out, double value,
                                                        int decimals) {
  const double magnitude = std::fabs(value);
  const double scaled = magnitude * kPowersOfTen[decimals];
  if (!(scaled < kPowersOfTen[kMostDigits])) {
    return false;
  }
  // Rounded by hand, not by a call into the C library: any n is checked.
  auto n = static_cast<unsigned long long>(scaled + 0.5);
  if (static_cast<double>(n) / kPowersOfTen[decimals] != magnitude) {
    return false;
  }
  while (!all_decimals && decimals > 0 && n % 10 == 0) {
    n /= 10;
    --decimals;
  }
  char text[40];
  char* end = text + sizeof text;
  char* p = end;
  if (decimals > 0) {
    for (int i = 0; i < decimals; ++i) {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    *--p = '.';
  }
  p = digits_before(p, n);
  if (std::signbit(value)) {
    *--p = '-';
  }
  out.append(p, static_cast<std::size_t>(end - p));
  return true;
}

void append_shortest(std::string& out, double value) {
  // Amounts are mostly whole cents (and zeros, which keep their sign); then
  // rates, shares and converted amounts of up to 15 digits, from 10^-7 on,
  // where the digits are positional, and below 10^15.
  if (append_short_decimal(out, value, 2)) {
    return;
  }
  const double magnitude = std::fabs(value);
  if (magnitude >= kPositionalFrom && magnitude < kPowersOfTen[kMostDigits]) {
    int integer_digits = 0;
    while (magnitude >= kPowersOfTen[integer_digits]) {
      ++integer_digits;
    }
    if (append_short_decimal(out, value, kMostDigits - integer_digits)) {
      return;
    }
  }
  // Positional digits for values below 1e21 take at most 22 integer digits;
  // the smallest positional value 1e-7 takes 7 zeros before 17 digits.
  char text[48];
  const bool positional = magnitude >= kPositionalFrom && magnitude < kExponentFrom;
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value,
                    positional ? std::chars_format::fixed : std::chars_format::scientific);
  (void)error;  // cannot fail with this room
  // By length: the pair of pointers takes a slower path.
  out.append(text, static_cast<std::size_t>(end - text));
}

// Of a double whose value m * 2^e scaled by 10^decimals fits in 64 bits
// (all amounts, with up to 19 decimals): that value rounded to an integer in
// 128-bit arithmetic, half to even as to_chars rounds, written with its
// decimals. Exact, so it gives to_chars' digits; a hundred instructions
// where to_chars takes some five hundred. False for the others.
bool append_exact_decimals(std::string& out, double value, int decimals) {
  static constexpr auto kPowers = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
      p = power;
      power *= 10;  // wraps after the last, which is never used
    }
    return powers;
  }();
  if (decimals >= static_cast<int>(kPowers.size())) {
    return false;
  }
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  using wide = unsigned __int128;
  // Below 2^53 * 10^19 < 2^117.
  const wide scaled = static_cast<wide>(mantissa) * kPowers[static_cast<std::size_t>(decimals)];
  wide n = 0;
  if (exponent >= 0) {
    if (exponent > 10) {
      return false;
    }
    n = scaled << exponent;
  } else if (exponent > -118) {
    const int shift = -exponent;
    n = scaled >> shift;
    const wide rest = scaled & ((wide{1} << shift) - 1);
    const wide half = wide{1} << (shift - 1);
    if (rest > half || (rest == half && (n & 1) != 0)) {
      ++n;
    }
  }  // else below half of a unit of the last decimal: 0
  if (n > std::numeric_limits<std::uint64_t>::max()) {
    return false;
  }
  auto digits = static_cast<std::uint64_t>(n);
  char text[48];
  char* const end = text + sizeof text;
  char* p = end;
  if (decimals > 0) {
    for (int i = 0; i < decimals; ++i) {
      *--p = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    *--p = '.';
  }
  p = digits_before(p, digits);
  if (std::signbit(value)) {
    *--p = '-';
  }
  out.append(p, static_cast<std::size_t>(end - p));
  return true;
}

void append_with_decimals(std::string& out, double value, int decimals) {
  if ((decimals <= kMostDigits && append_short_decimal<true>(out, value, decimals)) ||
      append_exact_decimals(out, value, decimals)) {
    return;
  }
  // The largest double has 309 integer digits.
  char text[320 + kMostOutputDecimals];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  (void)error;  // cannot fail with this room
  out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace

void append_value(std::string& out, std::uint64_t value_bits, const value_form& form) {
  if (value_bits == hostsim::kMissingValueBits) {
    out.append(form.missing_text);
    return;
  }
  const double value = std::bit_cast<double>(value_bits);
  if (form.decimals == value_form::kShortest || !std::isfinite(value)) {
    append_shortest(out, value);
  } else {
    append_with_decimals(out, value, std::clamp(form.decimals, 0, kMostOutputDecimals));
  }
}

void append_value(std::string& out, std::uint64_t value_bits) {
  append_value(out, value_bits, value_form{});
}

void append_raw(std::string& out, hostsim::status status, std::uint64_t value_bits,
                std::int32_t result_info) {
  append_hex(out, status, 8);
  out.push_back(' ');
  append_hex(out, value_bits, 16);
  out.push_back(' ');
  char text[16];
  const auto [end, error] = std::to_chars(text, text + sizeof text, result_info);
  (void)error;
  out.append(text, end);
}

}  // namespace eurox
