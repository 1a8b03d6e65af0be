/*
 * Converts text in each direction with two calls of the same Windows function: the first, without
 * a buffer, returns the length needed, and the second fills a string of that length.
 */
#include "common/wide_text_windows.hpp"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace eurox {

std::wstring to_wide(std::string_view utf8) {
  // The Windows functions take a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) {
    return {};
  }
  if (utf8.size() > INT_MAX) {
    throw std::length_error("a name too long for the system");
  }
  const int length = static_cast<int>(utf8.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  // A UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair four for its two units), so
  // up to this size the byte count fits in an int.
  if (wide.size() > INT_MAX / 3) {
    throw std::length_error("a name too long for the system");
  }
  const int length = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace eurox
