// The host's reader of plain numbers, as a function of its own (the service
// standard_numeric_read applies it to a reader call record).
//
// Accepted, after leading and trailing blanks (0x20) are set aside:
//   nothing at all, or a lone '.'      -> missing_value, status 0
//   [+|-] digits [. digits] [exponent]  at least one digit before or after '.'
//   exponent: E, e, D or d, an optional sign, one or more digits
// Without '.' and without exponent, a `decimals` above 0 scales the value by
// 10^-decimals ("12345" with decimals 2 is 123.45). Every value is the double
// nearest to the decimal text. Refused, value left as it was:
//   invalid_number       any other text (inner blanks, two points, letters, ...)
//   number_out_of_range  a magnitude beyond the double range, or a non-zero
//                        text that would round to zero
//   number_too_long      text that must be rewritten (D exponent, implied
//                        decimals) and is longer than kRewriteCapacity
// No allocation, no locale: a text of at most 15 digits and one point is
// read in one pass, as one exact division; any other, std::from_chars makes
// the one pass over the digits, with constant-time checks around it for what
// it would take and the host does not (inf, nan, "+-"); the rewrite pass runs
// only for the forms from_chars lacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostsim/status.hpp"

namespace hostsim {

inline constexpr std::uint64_t kMissingValueBits = 0xFFFFD10000000000ull;
inline constexpr std::size_t kRewriteCapacity = 240;

// Reads `width` bytes at `text`; on status 0 the 8 bytes at `value` hold the double.
status read_standard_number(const char* text, std::int32_t width, std::int32_t decimals,
                            void* value) noexcept;

}  // namespace hostsim
