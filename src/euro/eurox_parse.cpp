#include <cstdint>
#include <cstring>

#include "euro/eurox_reader.hpp"
#include "euro/reader_status.hpp"
#include "text/field.hpp"

namespace morvanel {
namespace {

constexpr std::uint64_t kMissingValue = 0xFFFFD10000000000u;
constexpr std::int32_t kWorkAreaSize = 32;
constexpr std::int32_t kMinWidth = 1;
constexpr std::int32_t kMaxWidth = 32;
constexpr std::int32_t kMaxDecimals = 31;
constexpr std::int32_t kResultInfoAfterRead = 8;

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;

status check_limits(const reader_call& call) noexcept {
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

// European to plain separators: '.' groups thousands, ',' marks the decimals.
// The two differ in bit 0x02 only, and no other byte b has b | 0x02 == '.'.
void swap_separators(unsigned char* text, std::int32_t n) noexcept {
  static_assert(('.' ^ ',') == 0x02 && ('.' | 0x02) == '.');
  for (std::int32_t i = 0; i < n; ++i) {
    const unsigned char byte = text[i];
    text[i] = static_cast<unsigned char>(byte ^ (((byte | 0x02) == '.') << 1));
  }
}

// Negates a value unless it is a missing value, an infinity or a NaN.
void negate_result(void* result) noexcept {
  std::uint64_t bits;
  std::memcpy(&bits, result, sizeof bits);
  if ((bits & kExponentBits) != kExponentBits) {
    bits ^= kSignBit;
    std::memcpy(result, &bits, sizeof bits);
  }
}

}  // namespace

status eurox_parse(reader_call* call) noexcept {
  if ((call->flags & kCheckLimits) != 0) {
    if (status refused = check_limits(*call)) {
      return refused;
    }
  }
  std::memcpy(call->result, &kMissingValue, sizeof kMissingValue);

  // A negative width or length would be a negative copy: read it as empty.
  std::int32_t n = min_int(min_int(call->width, call->length), kWorkAreaSize);
  if (n <= 0) {
    return 0;
  }
  unsigned char work[kWorkAreaSize];
  std::memcpy(work, call->input, static_cast<std::size_t>(n));

  swap_separators(work, n);
  // The swapped commas are the field's thousands separators; blanks, '$', '%'
  // and ')' go with them.
  n = squeeze_chars(work, n, ",$%) ", 5);
  if (n == 0) {
    return 0;
  }
  justify_field(work, n, 'l', &n, nullptr);
  if (n == 0) {
    return 0;
  }

  unsigned char* text = work;
  bool negative = false;
  if (text[0] == '(' || text[0] == '-') {
    negative = true;
    ++text;
    --n;
  }
  if (find_char(text, n, '(') != -1) {
    return kMisplacedParenthesis;
  }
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

  const unsigned char* saved_input = call->input;
  std::int32_t saved_width = call->width;
  call->input = text;
  call->width = n;
  status code = standard_numeric_read(call);
  if (code != 0) {
    // Only minus signs can be left to take out, e.g. a trailing one.
    std::int32_t kept = squeeze_chars(text, n, "-(", 2);
    if (kept > 0) {
      call->width = kept;
      code = standard_numeric_read(call);
    }
  }
  call->input = saved_input;
  call->width = saved_width;

  if (code == 0 && negative) {
    negate_result(call->result);
  }
  call->result_info = kResultInfoAfterRead;
  return code;
}

}  // namespace morvanel
