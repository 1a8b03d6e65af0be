// Which byte stands for the euro sign: U+20AC converted into the host's current
// encoding ('E' when that fails or needs more than one byte), then overridden
// by "EURO=hh" in the host option "DEBUG" (two upper-case hexadecimal digits,
// case and blanks ignored, only the first 200 bytes of the value looked at).
#include <cstdint>

#include "euro/euro_state.hpp"
#include "host/host_context.hpp"
#include "host/service_call.hpp"
#include "text/field.hpp"

namespace morvanel {
namespace {

constexpr std::int32_t kUtf16LittleEndian = 25;
constexpr unsigned char kEuroSignUtf16[2] = {0xAC, 0x20};
constexpr std::int32_t kOptionBytesExamined = 200;
constexpr char kOverrideKey[] = "EURO=";
constexpr std::int32_t kOverrideKeyLength = 5;
constexpr unsigned char kHexDigits[] = "0123456789ABCDEF";

unsigned char converted_euro_sign() noexcept {
  unsigned char converted[4] = {};
  std::int32_t converted_length = sizeof converted;
  status code = transcode(kEuroSignUtf16, sizeof kEuroSignUtf16, kUtf16LittleEndian, converted,
                          &converted_length, current_encoding_id(), 0);
  // A conversion that succeeds and writes nothing leaves the cleared 0x00.
  return code != 0 || converted_length > 1 ? kFallbackEuroChar : converted[0];
}

// Length up to the NUL, but never looking further than the bytes examined.
std::int32_t bounded_length(const char* text) noexcept {
  std::int32_t n = 0;
  while (n < kOptionBytesExamined && text[n] != '\0') {
    ++n;
  }
  return n;
}

void upcase(unsigned char* text, std::int32_t length) noexcept {
  if (encoding_is_multibyte()) {
    upcase_in_place(reinterpret_cast<char*>(text), length);
    return;
  }
  const unsigned char* map = upcase_map();
  for (std::int32_t i = 0; i < length; ++i) {
    text[i] = map[text[i]];
  }
}

}  // namespace

void resolve_euro_char(euro_state* state) noexcept {
  if (state == nullptr) {
    return;
  }
  // Stored at once, so the converted byte stands whatever the option holds.
  state->euro_char = converted_euro_sign();

  status option_status = 0;
  const char* value = get_option("DEBUG", &option_status);
  if (option_status != 0 || value == nullptr) {
    return;
  }
  std::int32_t n = min_int(bounded_length(value), kOptionBytesExamined);
  if (n < 1) {
    return;
  }
  unsigned char copy[kOptionBytesExamined];
  for (std::int32_t i = 0; i < n; ++i) {
    copy[i] = static_cast<unsigned char>(value[i]);
  }
  upcase(copy, n);
  n = squeeze_chars(copy, n, " ", 1);

  std::int32_t key = find_text(copy, n, kOverrideKey, kOverrideKeyLength);
  if (key == -1 || key + 7 > n) {
    return;
  }
  std::int32_t hi = find_text(kHexDigits, 16, copy + key + 5, 1);
  std::int32_t lo = find_text(kHexDigits, 16, copy + key + 6, 1);
  if (hi != -1 && lo != -1) {
    state->euro_char = static_cast<unsigned char>(hi * 16 + lo);
  }
}

}  // namespace morvanel
