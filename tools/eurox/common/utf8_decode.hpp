// One UTF-8 sequence at a time, strictly: overlong forms, surrogates and
// code points past U+10FFFF are invalid, as iconv has them. The tool's one
// UTF-8 decoder, inline: the encoding converter runs it on every character
// beyond ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eurox {

struct utf8_sequence {
  std::uint32_t code_point;
  std::size_t length;  // bytes taken; 0 when the bytes at `at` are no valid sequence
};

inline utf8_sequence decode_utf8(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  std::uint32_t point = 0;
  std::uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
    lowest = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() - at < length) {
    return {0, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      return {0, 0};
    }
    point = (point << 6) | (next & 0x3F);
  }
  if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return {0, 0};
  }
  return {point, length};
}

// Whether all of `text` is valid UTF-8.
inline bool is_utf8(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = decode_utf8(text, at).length;
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

}  // namespace eurox
