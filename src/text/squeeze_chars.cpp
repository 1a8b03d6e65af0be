// squeeze_chars: take the bytes of a set out of a field in one pass.
#include <cstring>

#include "text/field.hpp"

namespace morvanel {

namespace {

// A negative length stands for a NUL-terminated string; null is the empty one.
std::int32_t measured_length(const void* bytes, std::int32_t length) noexcept {
  if (length >= 0) {
    return length;
  }
  return bytes == nullptr ? 0
                          : static_cast<std::int32_t>(std::strlen(static_cast<const char*>(bytes)));
}

bool in_set(unsigned char byte, const unsigned char* set, std::int32_t set_length) noexcept {
  for (std::int32_t j = 0; j < set_length; ++j) {
    if (set[j] == byte) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::int32_t squeeze_chars(unsigned char* text, std::int32_t length, const char* set,
                           std::int32_t set_length) noexcept {
  const bool nul_terminated = length < 0;
  length = measured_length(text, length);
  if (length == 0) {
    return 0;
  }
  set_length = measured_length(set, set_length);
  const auto* set_bytes = reinterpret_cast<const unsigned char*>(set);

  std::int32_t kept = length;
  if (set_length > 0) {
    kept = 0;
    for (std::int32_t i = 0; i < length; ++i) {
      const unsigned char byte = text[i];
      if (!in_set(byte, set_bytes, set_length)) {
        text[kept++] = byte;
      }
    }
  }

  if (nul_terminated) {
    // Only the new terminator is written; the bytes up to the old one stay.
    text[kept] = '\0';
  } else {
    std::memset(text + kept, ' ', static_cast<std::size_t>(length - kept));
  }
  return kept;
}

}  // namespace morvanel
