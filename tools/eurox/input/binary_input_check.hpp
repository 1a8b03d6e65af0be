// Whether an input is plainly binary, judged from its first block, so that a
// file given by mistake is refused instead of written line by line onto the
// terminal. No text in any encoding the tool reads holds a NUL byte; other
// control bytes are rare in text and common in binary data.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf16_codec.hpp"

namespace eurox {

// How much of the input the check looks at.
inline constexpr std::size_t kBinaryCheckBytes = 4096;

// True when `first_block` holds a NUL byte, or when more than one byte in ten
// (and at least 4) is a control byte other than tab, line feed, vertical tab,
// form feed, carriage return and escape. Bytes from 0x80 up count as text:
// single-byte encodings use them all.
bool looks_binary(std::string_view first_block) noexcept;

// "SOURCE: looks like a binary file; not read (--binary reads it anyway)",
// without program name and line end.
std::string binary_input_message(std::string_view source);

// The byte order of the UTF-16 without a byte order mark that `first_block`
// looks like: text that is mostly ASCII has a NUL in the high byte of most
// units, and hardly ever in a low byte. Nullopt for anything else.
std::optional<utf16_order> looks_like_utf16(std::string_view first_block) noexcept;

// "SOURCE: looks like UTF-16LE without a byte order mark; not read
// (--input-encoding UTF-16LE reads it)", without program name and line end.
std::string unmarked_utf16_message(std::string_view source, utf16_order order);

}  // namespace eurox
