#include <array>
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
constexpr unsigned char swapped_separator(unsigned char byte) noexcept {
  return byte == '.' ? ',' : byte == ',' ? '.' : byte;
}

constexpr bool in_first_removal_set(unsigned char byte) noexcept {
  return byte == ',' || byte == '$' || byte == '%' || byte == ')' || byte == ' ';
}

// What cleaning does with one byte value of the field: the byte it becomes
// once the separators are swapped, whether that byte survives the first
// removal set ",$%) ", and whether it is a '('.
struct byte_rule {
  unsigned char swapped;
  unsigned char kept;
  unsigned char left_parenthesis;
  unsigned char unused;
};

constexpr std::array<byte_rule, 256> kByteRules = [] {
  std::array<byte_rule, 256> rules{};
  for (int value = 0; value < 256; ++value) {
    const unsigned char swapped = swapped_separator(static_cast<unsigned char>(value));
    rules[value] = {swapped, !in_first_removal_set(swapped), swapped == '(', 0};
  }
  return rules;
}();
static_assert(kByteRules['.'].swapped == ',' && kByteRules['.'].kept == 0);
static_assert(kByteRules[','].swapped == '.' && kByteRules[','].kept == 1);
static_assert(kByteRules['('].left_parenthesis == 1 && kByteRules[')'].kept == 0);

struct cleaned_text {
  std::int32_t length;
  std::int32_t left_parentheses;
};

// Copies n field bytes into the work area with '.' and ',' swapped and the
// bytes of ",$%) " taken out: the text and length that a copy, the swap and
// squeeze_chars(work, n, ",$%) ", 5) leave, in one pass and without a branch
// on the text. Every byte is stored at the write position, which moves on
// only past a kept byte. It also counts the '(' that are kept.
cleaned_text copy_cleaned(unsigned char* work, const unsigned char* field,
                          std::int32_t n) noexcept {
  cleaned_text cleaned{0, 0};
  for (std::int32_t i = 0; i < n; ++i) {
    const byte_rule& rule = kByteRules[field[i]];
    work[cleaned.length] = rule.swapped;
    cleaned.length += rule.kept;
    cleaned.left_parentheses += rule.left_parenthesis;
  }
  return cleaned;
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
  // The swapped commas are the field's thousands separators; blanks, '$', '%'
  // and ')' go with them.
  const cleaned_text cleaned = copy_cleaned(work, call->input, n);
  n = cleaned.length;
  if (n == 0) {
    return 0;
  }
  // No blank survives the removal, so left-justifying the text would move
  // nothing: it begins at the work area's first byte and n is its length.

  unsigned char* text = work;
  bool negative = false;
  std::int32_t inner_parentheses = cleaned.left_parentheses;
  if (text[0] == '(' || text[0] == '-') {
    negative = true;
    inner_parentheses -= text[0] == '(';
    ++text;
    --n;
  }
  // A '(' anywhere but in front, as a sign.
  if (inner_parentheses != 0) {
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
