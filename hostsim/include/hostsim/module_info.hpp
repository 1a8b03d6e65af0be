// Decoded, read-only copies of the records a module hands the host: the image
// information block, the module descriptor, reader definitions and the version
// record. Texts are copied out as strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostsim {

struct image_info_view {
  std::string marker;          // "ZNQ_Image_Information="
  std::uint32_t signature;     // 0xB0BDEBED
  std::uint32_t layout_value;  // 8
  std::string release;         // d.dd
  std::string maintenance_id;  // 16 characters
  std::string build_date;      // "Mon dd yyyy"
  std::string copyright;
  std::string level;  // "001"
};

struct module_descriptor_view {
  std::array<std::uint8_t, 4> lead;  // 00 00 FF FF
  std::uint32_t size_a;              // 0x400
  std::uint32_t size_b;              // 0x400
  std::string name;                  // "morvanel"
  const void* query;                 // the query entry
  std::uint32_t entry_value;         // 1
  std::uint32_t build_a;             // build data
  std::uint32_t build_b;             // build data
  std::uint32_t tail_value;          // 0xF
};

struct reader_definition_view {
  std::string name;         // "@EUROX"
  std::uint16_t min_width;  // at 0x26
  std::uint16_t max_width;  // at 0x28
  std::uint16_t type_code;  // at 0x2A
  std::uint16_t value_2c;
  std::uint16_t value_2e;
  std::uint16_t max_decimals;  // at 0x30
  std::array<std::uint8_t, 56> bytes;
};

// A text of the form MARKER= followed by its value area.
struct marker_field {
  std::string marker;      // up to and including '='
  std::string value_area;  // the rest
};

inline constexpr int kVersionFieldCount = 26;
inline constexpr int kVersionBuildTimeField = 3;

struct version_field {
  int index;
  std::string_view name;            // a short description of the field
  bool is_text;                     // fields 0-2 and 4-16 hold text addresses
  std::uint64_t raw;                // the 8 bytes as stored
  std::optional<std::string> text;  // the text when is_text and the address is not null
};

struct version_view {
  std::array<version_field, kVersionFieldCount> fields;
  std::int64_t build_time;         // field 3
  marker_field hotfix;             // field 12
  marker_field image_description;  // field 14
};

// Splits "NAME=value" at the first '='; no '=' leaves the whole text as marker.
marker_field split_marker_field(std::string_view text);

}  // namespace hostsim
