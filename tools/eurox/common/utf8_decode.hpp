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

// The bytes of the sequence that `lead` begins; 0 for a byte that begins none.
inline std::size_t utf8_sequence_length(unsigned char lead) noexcept {
  return lead < 0x80                    ? 1
         : lead >= 0xC2 && lead <= 0xDF ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 0;
}

inline utf8_sequence decode_utf8(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    return {lead, 1};
  }
  const std::size_t length = utf8_sequence_length(lead);
  if (length == 0) {
    return {0, 0};
  }
  // The lead's bits below its length marker, and the least code point that
  // needs as many bytes (fewer is an overlong form).
  std::uint32_t point = lead & (0x7Fu >> length);
  const std::uint32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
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

// Whether `text` is the start of a sequence that its end cuts: a lead byte
// and fewer continuation bytes than it needs.
inline bool is_cut_utf8_sequence(std::string_view text) noexcept {
  if (text.empty() || text.size() >= utf8_sequence_length(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      return false;
    }
  }
  return true;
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
