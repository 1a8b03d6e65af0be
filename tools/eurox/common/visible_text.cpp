/*
 * Builds the printable form of a field by walking it one character at a time and appending to a
 * string the caller owns. append_visible does the work: ASCII goes through append_ascii, and other
 * bytes are decoded as UTF-8 or, in raw mode, escaped one by one. visible and visible_name wrap it
 * with their own limits, and no state is kept between calls.
 */
#include "common/visible_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "common/hex_text.hpp"
#include "common/utf8_decode.hpp"

namespace eurox {
namespace {

void append_byte_escape(std::string& out, unsigned char byte) {
  out.append("\\x");
  append_hex_digits(out, byte, 2);
}

void append_code_point(std::string& out, std::uint32_t point) {
  out.append("<U+");
  append_hex_digits(out, point, point > 0xFFFFF ? 6 : point > 0xFFFF ? 5 : 4);
  out.push_back('>');
}

// An ASCII byte: false when it is a control byte without a short escape.
bool append_ascii(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\t':
      out.append("\\t");
      return true;
    case '\r':
      out.append("\\r");
      return true;
    case '\n':
      out.append("\\n");
      return true;
    case '\0':
      out.append("\\0");
      return true;
    // Doubled, so that a typed backslash and t cannot be taken for an escaped tab.
    case '\\':
      out.append("\\\\");
      return true;
    default:
      break;
  }
  // Nothing has been appended when this returns false; the caller then writes the <U+XXXX> form.
  if (byte < 0x20 || byte == 0x7F) {
    return false;
  }
  out.push_back(static_cast<char>(byte));
  return true;
}

}  // namespace

bool is_invisible(std::uint32_t point) noexcept {
  return (point >= 0x80 && point <= 0xA0) || point == 0xAD || point == 0x34F || point == 0x61C ||
         point == 0x115F || point == 0x1160 || point == 0x1680 || point == 0x180E ||
         (point >= 0x2000 && point <= 0x200F) || (point >= 0x2028 && point <= 0x202F) ||
         (point >= 0x205F && point <= 0x206F) || point == 0x3000 || point == 0x3164 ||
         point == 0xFEFF || (point >= 0xFFF0 && point <= 0xFFFB) ||
         (point >= 0xE0000 && point <= 0xE007F);
}

void append_visible(std::string& out, std::string_view field, field_bytes kind,
                    std::size_t most_bytes, std::size_t whole_length) {
  const std::size_t length =
      whole_length == std::string_view::npos ? field.size() : std::max(whole_length, field.size());
  std::size_t at = 0;
  while (at < field.size()) {
    const unsigned char byte = static_cast<unsigned char>(field[at]);
    std::size_t taken = 1;
    if (byte < 0x80) {
      if (!append_ascii(out, byte)) {
        append_code_point(out, byte);
      }
    } else if (kind == field_bytes::raw) {
      append_byte_escape(out, byte);
    } else if (const utf8_sequence sequence = decode_utf8(field, at); sequence.length == 0) {
      // taken stays 1, so decoding resumes at the very next byte: E2 82 41 gives two byte escapes,
      // then A.
      append_byte_escape(out, byte);
    } else {
      taken = sequence.length;
      if (is_invisible(sequence.code_point)) {
        append_code_point(out, sequence.code_point);
      } else {
        out.append(field.substr(at, taken));
      }
    }
    at += taken;
    // Tested only after a whole character, so none is split: with a limit of 80, a three-byte
    // character starting at offset 79 is shown in full. A field of exactly 80 bytes gets no cut
    // mark.
    if (at >= most_bytes && at < length) {
      break;
    }
  }
  // Also true when all of field was shown but whole_length is larger.
  if (at < length) {
    out.append("... (");
    char count[24];
    out.append(count, std::to_chars(count, count + sizeof count, length).ptr);
    out.append(" bytes)");
  }
}

std::string visible(std::string_view field, field_bytes kind, std::size_t most_bytes) {
  std::string out;
  append_visible(out, field, kind, most_bytes);
  return out;
}

std::string visible_name(std::string_view name) {
  std::string out;
  constexpr std::size_t kWhole = std::string_view::npos;
#ifdef _WIN32
  for (std::size_t at = 0;;) {
    const std::size_t backslash = name.find('\\', at);
    // After a trailing backslash, at equals name.size() and substr gives an empty piece. Without a
    // further backslash, the huge count is clamped to the rest.
    append_visible(out, name.substr(at, backslash - at), field_bytes::utf8, kWhole);
    if (backslash == std::string_view::npos) {
      return out;
    }
    out.push_back('\\');
    at = backslash + 1;
  }
#else
  append_visible(out, name, field_bytes::utf8, kWhole);
  return out;
#endif
}

}  // namespace eurox
