// Converts field text from the input's encoding into the host's, by the
// host's own rules (hostsim::text_conversion, kept open), so that a field converts here
// exactly as the host would convert it. Bytes pass through untouched when both
// encodings are the same, and so does a pure ASCII field when the two agree
// on ASCII. Two tables, filled from the host's conversion, map each character
// of the common inputs without a conversion per field; a field with anything
// a table lacks goes through the host's conversion, so the result is always
// the host's.
//
// Not thread-safe: each reading thread owns its converter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/encodings.hpp"
#include "hostsim/status.hpp"

namespace eurox {

class encoding_converter {
 public:
  // Names or aliases the host knows (hostsim::find_encoding). Throws
  // std::invalid_argument for any other name: the
  // command line has checked them.
  encoding_converter(std::string_view from, std::string_view to);

  struct result {
    hostsim::status status;  // ok, invalid_source or unrepresentable
    std::string_view text;   // valid until the next convert; empty on failure
  };

  // One field, converted from the initial shift state. Throws
  // std::bad_alloc when the host's conversion runs out of memory.
  result convert(std::string_view field);

  bool passes_through() const noexcept { return same_encoding_; }
  // The encodings' names as the host spells them.
  const std::string& from() const noexcept { return from_; }
  const std::string& to() const noexcept { return to_; }

 private:
  // What a converter learns of its pair of encodings before its first field.
  // It is the same for every converter of the pair, so it is learnt once in a
  // run and shared: every worker makes converters of its own, side by side,
  // and learning it takes some hundred conversions through the host.
  struct pair_tables {
    bool ascii_unchanged = false;
    // From a single-byte encoding: each byte's host bytes, and their count
    // (0: the byte has none). Empty when unused.
    std::vector<std::array<char, 4>> byte_table;
    std::array<std::uint8_t, 256> byte_lengths{};
    // From UTF-8 into a single-byte encoding, by code point below U+10000:
    // the host byte plus 1, or 0. Empty when unused.
    std::vector<std::uint16_t> utf8_table;
  };

  // The pair's tables, learnt with this converter's conversion the first time.
  std::shared_ptr<const pair_tables> tables_for_pair();
  void build_byte_table(pair_tables& tables);
  void build_utf8_table(pair_tables& tables);
  // False when the field holds a byte or sequence the table does not map.
  bool convert_with_byte_table(std::string_view field, std::size_t& length);
  bool convert_with_utf8_table(std::string_view field, std::size_t& length);

  const hostsim::encoding* from_encoding_;
  const hostsim::encoding* to_encoding_;
  std::string from_;
  std::string to_;
  hostsim::text_conversion conversion_;
  bool same_encoding_ = false;
  std::string scratch_;
  // Null when the encodings are the same.
  std::shared_ptr<const pair_tables> tables_;
};

// True when the byte 0x0A is a line feed and 0x0D a carriage return in the
// encoding (a name or alias the host knows), so that input in it can be split
// into lines byte-wise.
bool splits_lines_bytewise(std::string_view encoding);

}  // namespace eurox
