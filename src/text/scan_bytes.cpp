// span_not_char and find_char: the two forward scans for one byte value.
#include "text/field.hpp"

namespace morvanel {

// With a blank as `byte` this finds where content starts: "  7" with length 3 gives 2.
std::int32_t span_not_char(const unsigned char* text, std::int32_t length, int byte) noexcept {
  if (text == nullptr) {
    return -1;
  }
  const auto wanted = static_cast<unsigned char>(byte);
  for (std::int32_t i = 0; i < length; ++i) {
    if (text[i] != wanted) {
      return i;
    }
  }
  return -1;
}

std::int32_t find_char(const unsigned char* text, std::int32_t length, int byte) noexcept {
  if (text == nullptr) {
    return -1;
  }
  // Narrowing first lets a negative plain char match: -128 becomes 0x80, the value such a byte has
  // in `text`.
  const auto wanted = static_cast<unsigned char>(byte);
  for (std::int32_t i = 0; i < length; ++i) {
    if (text[i] == wanted) {
      return i;
    }
  }
  return -1;
}

}  // namespace morvanel
