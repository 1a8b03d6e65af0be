// The host's encodings: their ids, the iconv names they stand for and the
// other names people give them, and the conversion between any two. The tool
// takes its encoding names and its conversions from here as well, so that a
// name means the same encoding on the command line as inside the host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hostsim/status.hpp"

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
// The code pages of the other European languages.
inline constexpr std::int32_t windows_1251 = 30;
inline constexpr std::int32_t windows_1253 = 31;
inline constexpr std::int32_t windows_1254 = 32;
inline constexpr std::int32_t windows_1257 = 33;
inline constexpr std::int32_t iso_8859_3 = 34;
inline constexpr std::int32_t iso_8859_4 = 35;
inline constexpr std::int32_t iso_8859_5 = 36;
inline constexpr std::int32_t iso_8859_7 = 37;
inline constexpr std::int32_t iso_8859_9 = 38;
inline constexpr std::int32_t iso_8859_10 = 39;
inline constexpr std::int32_t iso_8859_13 = 40;
inline constexpr std::int32_t iso_8859_16 = 41;
inline constexpr std::int32_t koi8_r = 42;
inline constexpr std::int32_t koi8_u = 43;
inline constexpr std::int32_t ibm850 = 44;
inline constexpr std::int32_t ibm852 = 45;
inline constexpr std::int32_t macintosh = 46;  // Mac Roman
}  // namespace encoding_id

struct encoding {
  std::int32_t id;
  std::string_view name;        // iconv name, NUL-terminated
  std::int32_t min_char_bytes;  // fewest bytes one character takes
  std::int32_t max_char_bytes;  // most bytes one character takes
  // Other names for the same encoding; unused entries are empty.
  std::array<std::string_view, 4> aliases;
};

// Every encoding the host knows, in id order.
std::span<const encoding> known_encodings() noexcept;

// Null when the id, or the name, is not known. A name is an encoding's name
// or one of its aliases, compared without regard to case.
const encoding* find_encoding(std::int32_t id) noexcept;
const encoding* find_encoding(std::string_view name) noexcept;

// "ISO-8859-1 (ISO8859-1, LATIN1, L1), WINDOWS-1252 (CP1252), ...": every
// known name, for a message that refuses an unknown one.
std::string known_encoding_names();

// Converts; on success *written is the number of bytes written. On failure
// *written is untouched, and the destination may hold part of the result.
// invalid_source: the source is no valid text in `from`; unrepresentable: a
// character of it has no form in `to`; destination_full: capacity too small.
status convert_text(const void* source, std::size_t source_length, const encoding& from,
                    void* destination, std::size_t capacity, const encoding& to,
                    std::size_t* written) noexcept;

// One conversion kept open for many texts: what convert_text answers, without
// setting the conversion up again for every text (with iconv that may load
// and unload its modules each time). Not thread-safe: one per thread.
class text_conversion {
 public:
  text_conversion(const encoding& from, const encoding& to);
  ~text_conversion();
  text_conversion(text_conversion&& other) noexcept;
  text_conversion& operator=(text_conversion&& other) noexcept;
  text_conversion(const text_conversion&) = delete;
  text_conversion& operator=(const text_conversion&) = delete;

  // As convert_text, from the initial shift state; unknown_encoding when the
  // system cannot convert between the two.
  status convert(const void* source, std::size_t source_length, void* destination,
                 std::size_t capacity, std::size_t* written) noexcept;

 private:
  struct state;  // per backend
  std::unique_ptr<state> state_;
};

}  // namespace hostsim
