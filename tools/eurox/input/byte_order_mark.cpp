/*
 * Recognises a byte order mark at the start of an input and decides what becomes of it. Detection
 * and the test for a mark cut short share one table, and the detected mark then selects the action
 * and the encoding name used in messages. While more input may come, the test for a cut-short mark
 * has to precede detection, or a short first read could be taken for the wrong mark.
 */
#include "input/byte_order_mark.hpp"

#include "common/ascii_text.hpp"

namespace eurox {

namespace {

using namespace std::string_view_literals;

// Longest first: the UTF-32LE mark begins with the UTF-16LE one.
constexpr struct {
  // The sv literals carry their length, so the NUL bytes inside the UTF-32 marks count as part of
  // them.
  std::string_view bytes;
  byte_order_mark mark;
} kMarks[] = {
    {"\xFF\xFE\x00\x00"sv, byte_order_mark::utf32le},
    {"\x00\x00\xFE\xFF"sv, byte_order_mark::utf32be},
    {"\xEF\xBB\xBF"sv, byte_order_mark::utf8},
    {"\xFF\xFE"sv, byte_order_mark::utf16le},
    {"\xFE\xFF"sv, byte_order_mark::utf16be},
};

}  // namespace

detected_mark detect_byte_order_mark(std::string_view start) noexcept {
  // The first match wins: FF FE 00 00 gives UTF-32LE with length 4, while FF FE 41 00 falls
  // through to UTF-16LE with length 2.
  for (const auto& known : kMarks) {
    if (start.starts_with(known.bytes)) {
      return {known.mark, known.bytes.size()};
    }
  }
  return {byte_order_mark::none, 0};
}

bool may_grow_into_mark(std::string_view start) noexcept {
  for (const auto& known : kMarks) {
    // FF FE alone answers true although it is already a whole UTF-16LE mark, since 00 00 may
    // follow. An empty start is true as well; four bytes or more are false, as no mark is longer.
    if (start.size() < known.bytes.size() && known.bytes.starts_with(start)) {
      return true;
    }
  }
  return false;
}

std::string_view mark_encoding(byte_order_mark mark) noexcept {
  switch (mark) {
    case byte_order_mark::utf8:
      return "UTF-8";
    case byte_order_mark::utf16le:
      return "UTF-16LE";
    case byte_order_mark::utf16be:
      return "UTF-16BE";
    case byte_order_mark::utf32le:
      return "UTF-32LE";
    case byte_order_mark::utf32be:
      return "UTF-32BE";
    case byte_order_mark::none:
      break;
  }
  // No mark has no name: the result is empty, so the messages below need a real mark.
  return {};
}

mark_action mark_action_for(byte_order_mark mark, std::string_view input_encoding) noexcept {
  // Under any other input encoding the user has said what the bytes are.
  if (mark == byte_order_mark::none || !names_utf8(input_encoding)) {
    return mark_action::keep;
  }
  // With UTF-8 input, a UTF-8 mark is merely dropped, while a UTF-16 one means the text itself
  // must be converted.
  switch (mark) {
    case byte_order_mark::utf8:
      return mark_action::drop;
    case byte_order_mark::utf16le:
    case byte_order_mark::utf16be:
      return mark_action::convert;
    case byte_order_mark::utf32le:
    case byte_order_mark::utf32be:
      return mark_action::refuse;
    case byte_order_mark::none:
      break;
  }
  return mark_action::keep;
}

std::string refused_mark_message(std::string_view source, byte_order_mark mark) {
  std::string text(source);
  text.append(": starts with a ").append(mark_encoding(mark)).append(" byte order mark, and ");
  text.append("UTF-32 input is not read: convert it first (iconv -f UTF-32 -t UTF-8), or name ");
  text.append("the input's real encoding with --input-encoding");
  return text;
}

std::string contradicting_mark_message(std::string_view source, byte_order_mark mark,
                                       std::string_view named) {
  std::string text(source);
  text.append(": starts with a ").append(mark_encoding(mark)).append(" byte order mark, but ");
  text.append("--input-encoding names ").append(named).append(": name the input's real ");
  text.append("encoding, or UTF-16 to go by the mark");
  return text;
}

}  // namespace eurox
