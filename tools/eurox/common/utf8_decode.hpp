// One UTF-8 sequence at a time, strictly: overlong forms, surrogates and
// code points past U+10FFFF are invalid, as iconv has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eurox {

struct utf8_sequence {
  std::uint32_t code_point;
  std::size_t length;  // bytes taken; 0 when the bytes at `at` are no valid sequence
};

utf8_sequence decode_utf8(std::string_view text, std::size_t at) noexcept;

// Whether all of `text` is valid UTF-8.
bool is_utf8(std::string_view text) noexcept;

}  // namespace eurox
