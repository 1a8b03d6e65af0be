#include "output/value_format.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "common/hex_text.hpp"
#include "hostsim/standard_numeric.hpp"

namespace eurox {

namespace {

// Below this and from kExponentFrom up, positional digits would run long.
constexpr double kPositionalFrom = 1e-7;
constexpr double kExponentFrom = 1e21;

void append_shortest(std::string& out, double value) {
  // Positional digits for values below 1e21 take at most 22 integer digits;
  // the smallest positional value 1e-7 takes 7 zeros before 17 digits.
  char text[48];
  const double magnitude = std::fabs(value);
  const bool positional =
      magnitude == 0 || (magnitude >= kPositionalFrom && magnitude < kExponentFrom);
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value,
                    positional ? std::chars_format::fixed : std::chars_format::scientific);
  (void)error;                                             // cannot fail with this room
  out.append(text, static_cast<std::size_t>(end - text));  // the pointer pair takes a slower path
}

void append_with_decimals(std::string& out, double value, int decimals) {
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
