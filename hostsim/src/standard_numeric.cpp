#include "hostsim/standard_numeric.hpp"

#include "standard_numeric_core.hpp"

namespace hostsim {

namespace detail {

// The uncommon forms, checked byte by byte as they are copied:
// [sign] digits [. digits] [E|e|D|d [sign] digits], at least one digit
// before the exponent.
[[gnu::noinline]] status read_rewritten(const char* first, const char* last, std::int32_t scale,
                                        void* value) noexcept {
  // Room for "e-" and the ten digits of a 32-bit decimals count.
  constexpr std::size_t kScaleRoom = 12;
  char buffer[kRewriteCapacity + kScaleRoom];
  if (static_cast<std::size_t>(last - first) > kRewriteCapacity) {
    return status_code::number_too_long;
  }
  char* out = buffer;
  const char* p = first;
  if (*p == '-') {
    *out++ = *p++;
  }
  std::ptrdiff_t digits = 0;
  while (p < last && is_digit(*p)) {
    *out++ = *p++;
    ++digits;
  }
  if (p < last && *p == '.') {
    *out++ = *p++;
    while (p < last && is_digit(*p)) {
      *out++ = *p++;
      ++digits;
    }
  }
  if (digits == 0) {
    return status_code::invalid_number;
  }
  if (p < last && is_exponent_letter(*p)) {
    *out++ = 'e';
    ++p;
    if (p < last && (*p == '+' || *p == '-')) {
      *out++ = *p++;
    }
    const char* exponent_digits = p;
    while (p < last && is_digit(*p)) {
      *out++ = *p++;
    }
    if (p == exponent_digits) {
      return status_code::invalid_number;
    }
  }
  if (p != last) {
    return status_code::invalid_number;
  }
  if (scale > 0) {
    *out++ = 'e';
    *out++ = '-';
    out = std::to_chars(out, buffer + sizeof buffer, scale).ptr;
  }
  double v;
  const auto [end, error] = std::from_chars(buffer, out, v, std::chars_format::general);
  return converted(end, out, error, v, value);
}

}  // namespace detail

status read_standard_number(const char* text, std::int32_t width, std::int32_t decimals,
                            void* value) noexcept {
  return detail::read_number(text, width, decimals, value);
}

}  // namespace hostsim
