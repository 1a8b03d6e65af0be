// find_text: first occurrence of a pattern in a field, by trying each position.
#include <cstring>

#include "text/field.hpp"

namespace morvanel {

std::int32_t find_text(const unsigned char* text, std::int32_t length, const unsigned char* pattern,
                       std::int32_t pattern_length) noexcept {
  if (pattern_length < 1) {
    if (pattern_length == 0 || pattern == nullptr) {
      return 0;
    }
    pattern_length = static_cast<std::int32_t>(std::strlen(reinterpret_cast<const char*>(pattern)));
    // Found at 0 like every other empty pattern, whatever the text length.
    if (pattern_length == 0) {
      return 0;
    }
  }
  if (length < 1) {
    return -1;
  }
  // Both lengths are positive here, so the difference cannot overflow.
  const std::int32_t last_candidate = length - pattern_length;
  for (std::int32_t i = 0; i <= last_candidate; ++i) {
    std::int32_t matched = 0;
    while (matched < pattern_length && text[i + matched] == pattern[matched]) {
      ++matched;
    }
    if (matched == pattern_length) {
      return i;
    }
  }
  return -1;
}

}  // namespace morvanel
