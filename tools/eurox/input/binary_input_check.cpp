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

}  // namespace eurox
