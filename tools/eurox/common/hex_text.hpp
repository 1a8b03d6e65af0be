// Upper-case hexadecimal digits, for statuses, value bits and the bytes a
// message spells out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eurox {

// Appends the `digits` (at most 16) low upper-case hexadecimal digits of `value`.
inline void append_hex_digits(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[16];
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  out.append(text, static_cast<std::size_t>(digits));
}

// Appends "0x" and `digits` upper-case hexadecimal digits of `value`.
inline void append_hex(std::string& out, std::uint64_t value, int digits) {
  out.append("0x");
  append_hex_digits(out, value, digits);
}

}  // namespace eurox
