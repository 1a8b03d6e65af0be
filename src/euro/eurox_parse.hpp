// The body of eurox_parse, parse_field, inline: eurox_read runs it in its own
// frame for every field, and eurox_parse is the same body behind a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "euro/eurox_reader.hpp"
#include "euro/field_cleaning.hpp"
#include "euro/reader_status.hpp"
#include "host/host_context.hpp"
#include "text/field.hpp"

namespace morvanel {
namespace parse_detail {

inline constexpr std::uint64_t kMissingValue = 0xFFFFD10000000000u;
inline constexpr std::int32_t kMinWidth = 1;
inline constexpr std::int32_t kMaxWidth = 32;
inline constexpr std::int32_t kMaxDecimals = 31;
inline constexpr std::int32_t kResultInfoAfterRead = 8;

inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;

inline status check_limits(const reader_call& call) noexcept {
  if (call.width < kMinWidth)
    return kWidthBelowMinimum;
  if (call.width > kMaxWidth)
    return kWidthAboveMaximum;
  if (call.decimals < 0)
    return kDecimalsBelowMinimum;
  if (call.decimals > kMaxDecimals)
    return kDecimalsAboveMaximum;
  return 0;
}

// Negates a value unless it is a missing value, an infinity or a NaN.
inline void negate_result(void* result) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, result, sizeof bits);
  if ((bits & kExponentBits) != kExponentBits) {
    bits ^= kSignBit;
    std::memcpy(result, &bits, sizeof bits);
  }
}

}  // namespace parse_detail

// The fields of the working copy that the reader works with, held apart so
// that they come straight from where they were last written (the host's
// record, or the euro sign's step) rather than through the copy.
struct field_request {
  const unsigned char* input;
  std::int32_t length;
  std::int32_t width;
  void* result;
  std::uint8_t flags;
};

// Read field by field from a record that may sit anywhere.
inline field_request request_of(const void* record) noexcept {
  return {read_at<const unsigned char*>(record, offsetof(reader_call, input)),
          read_at<std::int32_t>(record, offsetof(reader_call, length)),
          read_at<std::int32_t>(record, offsetof(reader_call, width)),
          read_at<void*>(record, offsetof(reader_call, result)),
          read_at<std::uint8_t>(record, offsetof(reader_call, flags))};
}

// `call` is the working copy; `field` holds its input, length, width, result
// and flags.
[[gnu::always_inline]] inline status parse_field(reader_call* call,
                                                 const field_request field) noexcept {
  using namespace parse_detail;
  if ((field.flags & kCheckLimits) != 0) {
    if (status refused = check_limits(*call)) {
      return refused;
    }
  }
  std::memcpy(field.result, &kMissingValue, sizeof kMissingValue);

  // A negative width or length would be a negative copy: read it as empty.
  std::int32_t n = min_int(min_int(field.width, field.length), kMostCleanedBytes);
  if (n <= 0) {
    return 0;
  }
  // The swapped commas are the field's thousands separators; blanks, '$', '%'
  // and ')' go with them, so the text left begins at the work area's first
  // byte and holds no blank.
  unsigned char work[kMostCleanedBytes];
  const cleaned_field cleaned = clean_field(work, field.input, n);
  n = cleaned.length;
  if (n == 0) {
    return 0;
  }

  unsigned char* text = work;
  const bool negative = text[0] == '(' || text[0] == '-';
  // A '(' anywhere but in front, as a sign.
  if (cleaned.parenthesis_after_first) {
    return kMisplacedParenthesis;
  }
  text += negative;
  n -= negative;
  if (n == 0) {
    return kSignWithoutDigits;
  }
  // Further leading minus signs do not cancel the first.
  while (text[0] == '-') {
    ++text;
    if (--n == 0) {
      return kSignWithoutDigits;
    }
  }

  call->input = text;
  call->width = n;
  status code = standard_numeric_read(call);
  if (code != 0) {
    // No '(' is left by now (one past the sign was refused above), so of the
    // set "-(" only minus signs can go, e.g. a trailing one.
    std::int32_t kept = squeeze_chars(text, n, "-(", 2);
    if (kept > 0) {
      call->width = kept;
      code = standard_numeric_read(call);
    }
  }
  call->input = field.input;
  call->width = field.width;

  // Through the copy's result, as the numeric read left it.
  if (code == 0 && negative) {
    negate_result(call->result);
  }
  call->result_info = kResultInfoAfterRead;
  return code;
}

}  // namespace morvanel
