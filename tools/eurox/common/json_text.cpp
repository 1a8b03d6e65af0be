/*
 * Copies the text between two quotes in one pass: runs of plain bytes whole, then the byte that
 * ended the run by its own rule, as a UTF-8 sequence or as an escape.
 */
#include "common/json_text.hpp"

#include "common/hex_text.hpp"
#include "common/utf8_decode.hpp"

namespace eurox {

namespace {

// Printable ASCII but the quote and the backslash: written as it is.
constexpr bool plain(unsigned char byte) noexcept {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t at = 0; at < text.size();) {
    // Runs of plain bytes at once: most texts are only that.
    std::size_t run = at;
    while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) {
      ++run;
    }
    out.append(text, at, run - at);
    at = run;
    // The text ended with a plain run, so there is no byte at `at` to look at.
    if (at == text.size()) {
      break;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t length = decode_utf8(text, at).length;
      if (length == 0) {
        out.append("\xEF\xBF\xBD");  // U+FFFD
        // Only one byte is passed over, so a valid sequence right after a stray byte is kept: FF
        // C3 A9 gives U+FFFD, then C3 A9 unchanged.
        ++at;
      } else {
        out.append(text, at, length);
        at += length;
      }
      continue;
    }
    ++at;
    switch (byte) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out.append("\\u00");
          append_hex_digits(out, byte, 2);
        } else {
          out.push_back(static_cast<char>(byte));
        }
    }
  }
  out.push_back('"');
}

}  // namespace eurox
