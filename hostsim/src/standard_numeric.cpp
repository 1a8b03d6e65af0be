#include "hostsim/standard_numeric.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

namespace hostsim {
namespace {

constexpr char kBlank = ' ';

inline bool is_digit(char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}

inline void store(void* value, double v) noexcept {
  std::memcpy(value, &v, sizeof v);
}

// The text is already validated; from_chars must take all of it.
inline status convert(const char* first, const char* last, void* value) noexcept {
  double v;
  auto [end, error] = std::from_chars(first, last, v, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    return status_code::number_out_of_range;
  }
  if (error != std::errc() || end != last) {
    return status_code::invalid_number;
  }
  store(value, v);
  return status_code::ok;
}

// Writes the text in from_chars' own form into a bounded buffer: the D
// exponent becomes 'e', implied decimals become an exponent "e-<decimals>".
// Scaling through the exponent keeps the result correctly rounded.
[[gnu::noinline]] status convert_rewritten(const char* first, const char* last,
                                           const char* exponent_letter, std::int32_t scale_decimals,
                                           void* value) noexcept {
  // "e-" and the ten digits of a 32-bit decimals count.
  constexpr std::size_t kScaleRoom = 12;
  char buffer[kRewriteCapacity + kScaleRoom];
  const auto length = static_cast<std::size_t>(last - first);
  if (length > kRewriteCapacity) {
    return status_code::number_too_long;
  }
  std::memcpy(buffer, first, length);
  char* end = buffer + length;
  if (exponent_letter != nullptr) {
    buffer[exponent_letter - first] = 'e';
  }
  if (scale_decimals > 0) {
    *end++ = 'e';
    *end++ = '-';
    end = std::to_chars(end, buffer + sizeof buffer, scale_decimals).ptr;
  }
  return convert(buffer, end, value);
}

}  // namespace

status read_standard_number(const char* text, std::int32_t width, std::int32_t decimals,
                            void* value) noexcept {
  if (width < 0 || value == nullptr || (width > 0 && text == nullptr)) {
    return status_code::bad_argument;
  }
  const char* first = text;
  const char* last = text + width;
  while (first < last && *first == kBlank) {
    ++first;
  }
  while (last > first && last[-1] == kBlank) {
    --last;
  }
  if (first == last || (last - first == 1 && *first == '.')) {
    std::memcpy(value, &kMissingValueBits, sizeof kMissingValueBits);
    return status_code::ok;
  }

  // from_chars takes '-' but not '+': a '+' is stepped over.
  const char* p = first;
  if (*p == '+') {
    first = ++p;
  } else if (*p == '-') {
    ++p;
  }
  const char* digits = p;
  while (p < last && is_digit(*p)) {
    ++p;
  }
  bool has_point = false;
  std::ptrdiff_t digit_count = p - digits;
  if (p < last && *p == '.') {
    has_point = true;
    const char* fraction = ++p;
    while (p < last && is_digit(*p)) {
      ++p;
    }
    digit_count += p - fraction;
  }
  if (digit_count == 0) {
    return status_code::invalid_number;
  }
  const char* exponent = nullptr;
  const char* d_exponent = nullptr;
  if (p < last && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
    exponent = p;
    if (*p == 'D' || *p == 'd') {
      d_exponent = p;
    }
    ++p;
    if (p < last && (*p == '+' || *p == '-')) {
      ++p;
    }
    const char* exponent_digits = p;
    while (p < last && is_digit(*p)) {
      ++p;
    }
    if (p == exponent_digits) {
      return status_code::invalid_number;
    }
  }
  if (p != last) {
    return status_code::invalid_number;
  }

  const bool scaled = !has_point && exponent == nullptr && decimals > 0;
  if (!scaled && d_exponent == nullptr) {
    return convert(first, last, value);
  }
  return convert_rewritten(first, last, d_exponent, scaled ? decimals : 0, value);
}

}  // namespace hostsim
