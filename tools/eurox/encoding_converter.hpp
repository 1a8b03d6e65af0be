// Converts field text from the input's encoding into the host's, as a host
// does with text from outside. One iconv descriptor serves every field; bytes
// pass through untouched when both encodings are the same, and so does a
// pure ASCII field when the two encodings agree on ASCII. From UTF-8 into a
// single-byte encoding, a table that iconv itself filled maps each character;
// a line with anything the table lacks goes through iconv, so the result is
// always iconv's.
//
// Not thread-safe: each reading thread owns its converter.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/status.hpp"

namespace eurox {

class encoding_converter {
 public:
  // Names as iconv spells them. Throws std::invalid_argument when iconv cannot
  // convert between the two.
  encoding_converter(std::string_view from, std::string_view to);
  ~encoding_converter();
  encoding_converter(encoding_converter&& other) noexcept;
  encoding_converter& operator=(encoding_converter&&) = delete;
  encoding_converter(const encoding_converter&) = delete;
  encoding_converter& operator=(const encoding_converter&) = delete;

  struct result {
    hostsim::status status;  // ok, invalid_source or unrepresentable
    std::string_view text;   // valid until the next convert; empty on failure
  };

  // One field, converted from the initial shift state.
  result convert(std::string_view field);

  bool passes_through() const noexcept { return same_encoding_; }
  const std::string& from() const noexcept { return from_; }
  const std::string& to() const noexcept { return to_; }

 private:
  hostsim::status classify_failure(std::string_view field);
  void build_utf8_table();
  // False when the field holds a sequence the table does not map.
  bool convert_with_table(std::string_view field, std::size_t& length);

  std::string from_;
  std::string to_;
  bool same_encoding_ = false;
  bool ascii_unchanged_ = false;
  iconv_t descriptor_ = reinterpret_cast<iconv_t>(-1);
  // Opened on the first failure: tells invalid input from a character the
  // host's encoding lacks.
  iconv_t validity_probe_ = reinterpret_cast<iconv_t>(-1);
  std::string scratch_;
  // By code point below U+10000: the host byte plus 1, or 0. Empty when unused.
  std::vector<std::uint16_t> utf8_table_;
};

// True when the byte 0x0A is a line feed and 0x0D a carriage return in the
// encoding, so that input in it can be split into lines byte-wise.
bool splits_lines_bytewise(std::string_view encoding);

}  // namespace eurox
