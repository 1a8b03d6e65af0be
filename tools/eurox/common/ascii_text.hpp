// Small text helpers where only ASCII matters: digits, blanks, letter case,
// and whether an encoding name stands for UTF-8.
#pragma once

#include <algorithm>
#include <string_view>

namespace eurox {

// '0' to '9' only: no other script's digits, whatever the locale says.
inline constexpr bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

inline char ascii_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// The text without the blanks (0x20) around it.
inline std::string_view trim_blanks(std::string_view text) noexcept {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "UTF-8" as iconv and users spell it, in any case.
inline bool names_utf8(std::string_view encoding) noexcept {
  return equal_ignoring_ascii_case(encoding, "UTF-8") ||
         equal_ignoring_ascii_case(encoding, "UTF8");
}

}  // namespace eurox
