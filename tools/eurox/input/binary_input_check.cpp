#include "input/binary_input_check.hpp"

namespace eurox {

bool looks_binary(std::string_view first_block) noexcept {
  std::size_t controls = 0;
  for (const char c : first_block) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == 0) {
      return true;
    }
    if ((byte < 0x20 && (byte < '\t' || byte > '\r') && byte != 0x1B) || byte == 0x7F) {
      ++controls;
    }
  }
  return controls >= 4 && controls * 10 > first_block.size();
}

std::string binary_input_message(std::string_view source) {
  std::string text(source);
  text.append(": looks like a binary file; not read (--binary reads it anyway)");
  return text;
}

std::optional<utf16_order> looks_like_utf16(std::string_view first_block) noexcept {
  const std::size_t units = first_block.size() / 2;
  std::size_t nul_first = 0;   // in the unit's first byte
  std::size_t nul_second = 0;  // in its second
  for (std::size_t unit = 0; unit < units; ++unit) {
    nul_first += first_block[2 * unit] == '\0' ? 1 : 0;
    nul_second += first_block[2 * unit + 1] == '\0' ? 1 : 0;
  }
  if (units < 2) {
    return std::nullopt;
  }
  // A unit beyond ASCII has a NUL in its low byte one time in 256 (U+0100,
  // the surrogate 0xDE00): one such in sixteen is allowed for.
  if (nul_second * 2 >= units && nul_first * 16 <= nul_second) {
    return utf16_order::little_endian;
  }
  if (nul_first * 2 >= units && nul_second * 16 <= nul_first) {
    return utf16_order::big_endian;
  }
  return std::nullopt;
}

std::string unmarked_utf16_message(std::string_view source, utf16_order order) {
  std::string text(source);
  text.append(": looks like ").append(utf16_name(order));
  text.append(" without a byte order mark; not read (--input-encoding ");
  text.append(utf16_name(order)).append(" reads it)");
  return text;
}

}  // namespace eurox
