// A byte order mark at the start of an input. Spreadsheets and bank portals
// write UTF-8 with one, which is no part of the first field or header name.
//
// UTF-16 and UTF-32 input is refused, not converted: the tool reads lines
// split at the byte 0x0A, which these encodings do not keep, so the message
// says to convert the file first (iconv -f UTF-16 -t UTF-8) and names
// --input-encoding. Refusing costs one conversion a user can do once;
// converting whole streams would bring a second read path that every other
// input would not use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eurox {

enum class byte_order_mark { none, utf8, utf16le, utf16be, utf32le, utf32be };

struct detected_mark {
  byte_order_mark mark;
  std::size_t length;  // bytes of the mark, 0 for none
};

// The mark `start` opens with. Give at least the first 4 bytes of the input
// (fewer only when the input is shorter): UTF-32LE begins like UTF-16LE.
detected_mark detect_byte_order_mark(std::string_view start) noexcept;

// "UTF-8", "UTF-16LE", ...; empty for none.
std::string_view mark_encoding(byte_order_mark mark) noexcept;

enum class mark_action {
  keep,    // no mark, or a mark the given input encoding itself accounts for
  drop,    // a UTF-8 mark on UTF-8 input: line mode gives no line for it, CSV passes it on
  refuse,  // a UTF-16 or UTF-32 mark on UTF-8 input (the default): unreadable line by line
};

// What to do with the mark of an input read in `input_encoding`.
mark_action mark_action_for(byte_order_mark mark, std::string_view input_encoding) noexcept;

// "SOURCE: starts with a UTF-16LE byte order mark: ..." with what to do; no
// program name and no line end.
std::string refused_mark_message(std::string_view source, byte_order_mark mark);

}  // namespace eurox
