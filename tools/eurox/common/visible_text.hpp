// A field as a message shows it: every byte a terminal would hide, swallow or
// act on is spelled out, so that "1 234,56" with a non-breaking space no
// longer looks like the one with a blank, and a binary line cannot flood the
// terminal.
//
//   \t \r \n \0 \\     tab, carriage return, line feed, NUL, the backslash itself
//   <U+XXXX>           other control characters and invisible or space-like
//                      characters: <U+FEFF> (byte order mark), <U+00A0>
//                      (non-breaking space), <U+200B>, <U+202F>, ...
//   \xNN               a byte that is no valid character: invalid UTF-8, or
//                      any byte outside printable ASCII in raw mode
//
// Printable characters, also beyond ASCII ("€", "ä"), are shown as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eurox {

enum class field_bytes {
  utf8,  // text converted from the input encoding, or the input itself when it is UTF-8
  raw,   // bytes in an encoding that was not decoded (such as a field the converter refused)
};

// Fields longer than this many input bytes are shown cut, with their length.
inline constexpr std::size_t kMostShownFieldBytes = 80;

// Appends the visible form of `field`. When the field holds more than
// `most_bytes` bytes, the characters that begin within its first `most_bytes`
// bytes are shown, followed by "... (N bytes)" with the field's whole length:
// `whole_length` when `field` is only its first bytes, else its size.
void append_visible(std::string& out, std::string_view field, field_bytes kind,
                    std::size_t most_bytes = kMostShownFieldBytes,
                    std::size_t whole_length = std::string_view::npos);

std::string visible(std::string_view field, field_bytes kind,
                    std::size_t most_bytes = kMostShownFieldBytes);

// A file name as messages show it: spelled out as a UTF-8 field is, and never
// cut, so that no line feed, carriage return or escape code in a name reaches
// standard error and a message stays one line. On Windows a backslash stays
// as it is: there it separates folders and is part of no name.
std::string visible_name(std::string_view name);

// True for a code point that shows as nothing or as a plain blank: format
// characters, spaces other than U+0020, the byte order mark, the C1 controls.
bool is_invisible(std::uint32_t code_point) noexcept;

}  // namespace eurox
