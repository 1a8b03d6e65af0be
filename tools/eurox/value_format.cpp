/*
 * Formats a field's result as text in fixed stack buffers and appends it to the caller's string,
 * leaving what is already there.
 */
#include "value_format.hpp"

#include <bit>
#include <charconv>

#include "hostsim/standard_numeric.hpp"

namespace eurox {

void append_value(std::string& out, std::uint64_t value_bits) {
  // Compared as bits, so only this exact pattern becomes '.'; a NaN with other bits is spelt out
  // by to_chars.
  if (value_bits == hostsim::kMissingValueBits) {
    out.push_back('.');
    return;
  }
  // 24 characters hold the longest shortest form ("-2.2250738585072014e-308").
  char text[32];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, std::bit_cast<double>(value_bits));
  (void)error;  // cannot fail with this room
  out.append(text, end);
}

void append_hex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[2 + 16];
  text[0] = '0';
  text[1] = 'x';
  // Filled from the right, low nibble first: 0x2F with 4 digits gives "0x002F". Higher bits that
  // do not fit are dropped, and `digits` must not exceed 16, the room in `text`.
  for (int i = digits - 1; i >= 0; --i) {
    text[2 + i] = kDigits[value & 0xF];
    value >>= 4;
  }
  out.append(text, static_cast<std::size_t>(2 + digits));
}

void append_raw(std::string& out, hostsim::status status, std::uint64_t value_bits,
                std::int32_t result_info) {
  append_hex(out, status, 8);
  out.push_back(' ');
  append_hex(out, value_bits, 16);
  out.push_back(' ');
  // The longest result, "-2147483648", takes 11 characters.
  char text[16];
  const auto [end, error] = std::to_chars(text, text + sizeof text, result_info);
  (void)error;
  out.append(text, end);
}

}  // namespace eurox
