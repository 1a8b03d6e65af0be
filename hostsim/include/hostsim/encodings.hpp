// The host's encoding ids and the iconv names they stand for.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hostsim {

namespace encoding_id {
inline constexpr std::int32_t iso_8859_1 = 1;
inline constexpr std::int32_t windows_1252 = 2;
inline constexpr std::int32_t iso_8859_15 = 3;
inline constexpr std::int32_t iso_8859_2 = 4;
inline constexpr std::int32_t windows_1250 = 5;
inline constexpr std::int32_t us_ascii = 6;
inline constexpr std::int32_t ebcdic_1047 = 7;
inline constexpr std::int32_t ebcdic_1140 = 8;  // EBCDIC with the euro sign
inline constexpr std::int32_t utf_8 = 20;
inline constexpr std::int32_t shift_jis = 21;
inline constexpr std::int32_t euc_jp = 22;
inline constexpr std::int32_t gb18030 = 23;
inline constexpr std::int32_t utf_16le = 25;
inline constexpr std::int32_t utf_16be = 26;
}  // namespace encoding_id

struct encoding {
  std::int32_t id;
  std::string_view name;        // iconv name, NUL-terminated
  std::int32_t min_char_bytes;  // fewest bytes one character takes
  std::int32_t max_char_bytes;  // most bytes one character takes
};

// Every encoding the host knows, in id order.
std::span<const encoding> known_encodings() noexcept;

// Null when the id (or name, compared without regard to case) is not known.
const encoding* find_encoding(std::int32_t id) noexcept;
const encoding* find_encoding(std::string_view name) noexcept;

}  // namespace hostsim
