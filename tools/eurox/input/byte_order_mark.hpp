// A byte order mark at the start of an input. Spreadsheets and bank portals
// write UTF-8 with one, which is no part of the first field or header name,
// and UTF-16 ("Unicode text") with one, which says the input is UTF-16 and in
// which byte order: such input is converted into UTF-8 as it is read (see
// text_source).
//
// UTF-32 input is refused: the message says to convert the file first
// (iconv -f UTF-32 -t UTF-8) and names --input-encoding.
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
// (fewer only when the input is shorter, or when may_grow_into_mark is false
// for them): UTF-32LE begins like UTF-16LE.
detected_mark detect_byte_order_mark(std::string_view start) noexcept;

// Whether more bytes after `start` could make it open with another mark, or
// with one at all: false as soon as the answer is known, so that a line typed
// at a terminal is not held back for bytes that cannot matter.
bool may_grow_into_mark(std::string_view start) noexcept;

// "UTF-8", "UTF-16LE", ...; empty for none.
std::string_view mark_encoding(byte_order_mark mark) noexcept;

enum class mark_action {
  keep,     // no mark, or a mark the given input encoding itself accounts for
  drop,     // a UTF-8 mark on UTF-8 input: line mode gives no line for it, CSV passes it on
  convert,  // a UTF-16 mark on UTF-8 input (the default): the input is that UTF-16
  refuse,   // a UTF-32 mark on UTF-8 input
};

// What to do with the mark of an input read in `input_encoding`.
mark_action mark_action_for(byte_order_mark mark, std::string_view input_encoding) noexcept;

// "SOURCE: starts with a UTF-32LE byte order mark: ..." with what to do; no
// program name and no line end.
std::string refused_mark_message(std::string_view source, byte_order_mark mark);

// "SOURCE: starts with a UTF-16BE byte order mark, but --input-encoding
// names UTF-16LE...": for a mark that contradicts the encoding named.
std::string contradicting_mark_message(std::string_view source, byte_order_mark mark,
                                       std::string_view named);

}  // namespace eurox
