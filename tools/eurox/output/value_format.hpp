// The text written for one field: the value read, or the raw triple of
// status, value bits and result info.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/status.hpp"

namespace eurox {

// How a value is written. Amounts are written positionally ("100000000",
// "0.0005"), never as "1e+08", so that a column reads the same throughout.
struct value_form {
  static constexpr int kShortest = -1;
  // Digits after the point, correctly rounded from the double; kShortest for
  // the shortest digits that read back to the same double.
  int decimals = kShortest;
  // Written for the host's missing value.
  std::string_view missing_text = ".";
};

// The most digits after the point that a value_form may ask for: beyond 17
// significant digits a double has nothing more to tell.
inline constexpr int kMostOutputDecimals = 30;

// Appends the value in the given form. With kShortest: the shortest digits
// that read back to the same double, positional while 1e-7 <= |value| < 1e21,
// in exponent form ("1e+21", "1.5e-08") beyond. A negative zero is "-0" (with
// decimals "-0.00"). The missing value gives form.missing_text.
void append_value(std::string& out, std::uint64_t value_bits, const value_form& form);

// The default form: shortest positional digits, '.' for the missing value.
void append_value(std::string& out, std::uint64_t value_bits);

// Appends "0xSSSSSSSS 0xVVVVVVVVVVVVVVVV I": the status, the 8 bytes at the
// result as one little-endian number, and result_info in decimal.
void append_raw(std::string& out, hostsim::status status, std::uint64_t value_bits,
                std::int32_t result_info);

}  // namespace eurox
