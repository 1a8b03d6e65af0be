// Whole numbers in decimal digits, for line numbers, columns and lengths in
// messages and JSON.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace eurox {

inline void append_decimal(std::string& out, std::uint64_t number) {
  char text[20];
  const auto [end, error] = std::to_chars(text, text + sizeof text, number);
  static_cast<void>(error);  // cannot fail with this room
  out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace eurox
