// The text written for one field: the value read, or the raw triple of
// status, value bits and result info.
#pragma once

#include <cstdint>
#include <string>

#include "hostsim/status.hpp"

namespace eurox {

// Appends the shortest decimal text that reads back to the same double; '.'
// for the host's missing value. A negative zero is "-0".
void append_value(std::string& out, std::uint64_t value_bits);

// Appends '.', the text of a field that was not read.
inline void append_unread(std::string& out) {
  out.push_back('.');
}

// Appends "0xSSSSSSSS 0xVVVVVVVVVVVVVVVV I": the status, the 8 bytes at the
// result as one little-endian number, and result_info in decimal.
void append_raw(std::string& out, hostsim::status status, std::uint64_t value_bits,
                std::int32_t result_info);

// Appends "0x" and `digits` upper-case hexadecimal digits of `value`.
void append_hex(std::string& out, std::uint64_t value, int digits);

}  // namespace eurox
