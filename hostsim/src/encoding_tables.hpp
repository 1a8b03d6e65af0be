// Conversions through glibc's iconv and the per-encoding tables derived from
// them: each byte decoded, classified and upper-cased as a Unicode character,
// then encoded back. Each backend also defines convert_text (encodings.hpp).
#pragma once

#include <array>
#include <cstdint>

#include "hostsim/encodings.hpp"
#include "hostsim/status.hpp"

namespace hostsim {

struct encoding_tables {
  std::array<std::uint8_t, 256> upcase;   // identity where no single-byte upper case exists
  std::array<std::uint8_t, 256> classes;  // kUpperClass, kLowerClass
};

inline constexpr std::uint8_t kUpperClass = 0x01;
inline constexpr std::uint8_t kLowerClass = 0x02;

// Bytes that are no character of their own (lead bytes, invalid bytes) map to
// themselves and have class 0.
encoding_tables compute_encoding_tables(const encoding& e);

// Upper-cases each character whose upper-case form takes as many bytes as it
// does; every other byte stays as it is. The length never changes. Returns ok,
// or out_of_memory (the buffer untouched) when the conversion it needs cannot
// be set up for lack of memory.
status upcase_characters(char* buffer, std::size_t length, const encoding& e) noexcept;

}  // namespace hostsim
