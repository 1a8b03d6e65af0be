#include "input/byte_order_mark.hpp"

#include "common/ascii_text.hpp"

namespace eurox {

detected_mark detect_byte_order_mark(std::string_view start) noexcept {
  using namespace std::string_view_literals;
  // Longest first: the UTF-32LE mark begins with the UTF-16LE one.
  static constexpr struct {
    std::string_view bytes;
    byte_order_mark mark;
  } kMarks[] = {
      {"\xFF\xFE\x00\x00"sv, byte_order_mark::utf32le},
      {"\x00\x00\xFE\xFF"sv, byte_order_mark::utf32be},
      {"\xEF\xBB\xBF"sv, byte_order_mark::utf8},
      {"\xFF\xFE"sv, byte_order_mark::utf16le},
      {"\xFE\xFF"sv, byte_order_mark::utf16be},
  };
  for (const auto& known : kMarks) {
    if (start.starts_with(known.bytes)) {
      return {known.mark, known.bytes.size()};
    }
  }
  return {byte_order_mark::none, 0};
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
  return {};
}

mark_action mark_action_for(byte_order_mark mark, std::string_view input_encoding) noexcept {
  // Under any other input encoding the user has said what the bytes are.
  if (mark == byte_order_mark::none || !names_utf8(input_encoding)) {
    return mark_action::keep;
  }
  return mark == byte_order_mark::utf8 ? mark_action::drop : mark_action::refuse;
}

std::string refused_mark_message(std::string_view source, byte_order_mark mark) {
  const std::string_view family = mark_encoding(mark).substr(0, 6);  // "UTF-16", "UTF-32"
  std::string text(source);
  text.append(": starts with a ").append(mark_encoding(mark)).append(" byte order mark, and ");
  text.append(family).append(" input is not read line by line: convert it first (iconv -f ");
  text.append(family).append(" -t UTF-8), or name the input's real encoding with --input-encoding");
  return text;
}

}  // namespace eurox
