// The reader of plain numbers, inline so that the service entry routines run
// it without a further call. A short decimal, the commonest text, is read in
// one pass of its own; else from_chars is the one pass over the digits. What
// from_chars would take and the host does not (a letter first: inf, nan;
// "+-") is ruled out before, and what the host takes and it does not (a D
// exponent, implied decimals) goes through a rewrite into a bounded buffer.
#pragma once

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "hostsim/standard_numeric.hpp"

namespace hostsim::detail {

inline bool is_digit(char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}

inline bool is_exponent_letter(char c) noexcept {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

inline status converted(const char* end, const char* last, std::errc error, double v,
                        void* value) noexcept {
  if (end != last) {
    return status_code::invalid_number;
  }
  if (error == std::errc::result_out_of_range) {
    return status_code::number_out_of_range;
  }
  if (error != std::errc()) {
    return status_code::invalid_number;
  }
  std::memcpy(value, &v, sizeof v);
  return status_code::ok;
}

// Reads [body, last) when it is digits with at most one point and no more
// than 15 digits: the digits as one integer and the power of ten of the
// decimals are then both exact in a double, and the one division rounds
// correctly, to the value from_chars gives. Most fields are of this form;
// anything else is left to from_chars.
inline bool read_short_decimal(const char* body, const char* last, bool negative,
                               void* value) noexcept {
  if constexpr (FLT_EVAL_METHOD != 0) {
    return false;  // a wider evaluation would round twice
  }
  constexpr int kMostDigits = 15;
  static constexpr double kPowersOfTen[kMostDigits + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (last - body > kMostDigits + 1) {
    return false;
  }
  std::uint64_t digits = 0;
  const char* p = body;
  const auto take_digits = [&p, last, &digits] {
    for (; p < last && is_digit(*p); ++p) {
      digits = digits * 10 + static_cast<unsigned char>(*p - '0');
    }
  };
  take_digits();
  const char* point = nullptr;
  if (p < last && *p == '.') {
    point = p++;
    take_digits();
  }
  const auto count = (last - body) - (point != nullptr ? 1 : 0);
  if (p != last || count == 0 || count > kMostDigits) {
    return false;
  }
  const auto decimals = point != nullptr ? static_cast<int>(last - point - 1) : 0;
  double v = static_cast<double>(digits) / kPowersOfTen[decimals];
  if (negative) {
    v = -v;
  }
  std::memcpy(value, &v, sizeof v);
  return true;
}

// Rewrites [first, last) into from_chars' form: a D exponent becomes 'e';
// `scale` above 0 appends "e-<scale>", which keeps the result correctly
// rounded where a division would round twice. Validates what it copies.
status read_rewritten(const char* first, const char* last, std::int32_t scale,
                      void* value) noexcept;

inline status read_number(const char* text, std::int32_t width, std::int32_t decimals,
                          void* value) noexcept {
  if (width < 0 || value == nullptr || (width > 0 && text == nullptr)) {
    return status_code::bad_argument;
  }
  const char* first = text;
  const char* last = text + width;
  while (first < last && *first == ' ') {
    ++first;
  }
  while (last > first && last[-1] == ' ') {
    --last;
  }
  if (first == last || (last - first == 1 && *first == '.')) {
    std::memcpy(value, &kMissingValueBits, sizeof kMissingValueBits);
    return status_code::ok;
  }
  // from_chars takes '-' but not '+'. After the sign a digit or '.' must
  // follow: that keeps out "+-5", inf and nan, which from_chars would take.
  const bool plus = *first == '+';
  if (plus) {
    ++first;
  }
  const char* body = !plus && *first == '-' ? first + 1 : first;
  if (body == last || (!is_digit(*body) && *body != '.')) {
    return status_code::invalid_number;
  }
  if (decimals > 0) {
    // Implied decimals apply only to a text without point and exponent.
    const char* p = body;
    while (p < last && *p != '.' && !is_exponent_letter(*p)) {
      ++p;
    }
    if (p == last) {
      return read_rewritten(first, last, decimals, value);
    }
  }
  if (read_short_decimal(body, last, body != first, value)) {
    return status_code::ok;
  }
  double v;
  const auto [end, error] = std::from_chars(first, last, v, std::chars_format::general);
  if (end != last && end != first && (*end == 'D' || *end == 'd')) {
    return read_rewritten(first, last, 0, value);
  }
  return converted(end, last, error, v, value);
}

}  // namespace hostsim::detail
