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

// The set as 256 bits, so that each byte of the text costs one test.
class byte_set {
 public:
  byte_set(const unsigned char* set, std::int32_t set_length) noexcept {
    for (std::int32_t j = 0; j < set_length; ++j) {
      words_[set[j] >> 6] |= std::uint64_t{1} << (set[j] & 63);
    }
  }
  std::int32_t lacks(unsigned char byte) const noexcept {
    return static_cast<std::int32_t>(~(words_[byte >> 6] >> (byte & 63)) & 1);
  }

 private:
  std::uint64_t words_[4] = {};
};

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
    const byte_set taken_out(set_bytes, set_length);
    kept = 0;
    // Every byte is stored at the write position, which moves on only past a
    // kept one: no branch on the text. The position never passes the byte
    // being read, so nothing unread is overwritten.
    for (std::int32_t i = 0; i < length; ++i) {
      const unsigned char byte = text[i];
      text[kept] = byte;
      kept += taken_out.lacks(byte);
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
