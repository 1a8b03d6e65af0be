// What the module says of itself and what it reads in its host, taken once
// from the command's host session and handed to every reader: the widest
// field its reader's definition allows, the byte it keeps for the euro sign
// in the euro state it shares through the host's registry, and the host's
// upper-case map and character-class table, by which the module takes a
// letter for the euro sign. The tool's length count and checks decide with
// these facts only, so they follow whatever the module resolved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace eurox {

// The widest field the "@EUROX" reader's definition declares. A run learns
// it from the module (module_session::facts); this stands in for it where
// settings are made without a session.
inline constexpr std::size_t kReaderMostWidth = 32;

struct module_facts {
  std::size_t most_width = kReaderMostWidth;
  // Nothing when the module keeps no euro state.
  std::optional<unsigned char> euro_char = 0x80;
  // Indexed by byte value. The class table marks upper-case letters 0x01 and
  // lower-case letters 0x02; all zero marks no letter.
  std::array<std::uint8_t, 256> class_table{};
  std::array<std::uint8_t, 256> upcase_map{};

  // Whether the module takes `byte`, as a field's first byte that is no
  // blank, for the euro sign: the euro byte itself, or a letter whose upper
  // case is the euro byte.
  bool takes_for_euro_sign(unsigned char byte) const noexcept {
    if (!euro_char) {
      return false;
    }
    return byte == *euro_char ||
           ((class_table[byte] & 0x03) != 0 && upcase_map[byte] == *euro_char);
  }
};

}  // namespace eurox
