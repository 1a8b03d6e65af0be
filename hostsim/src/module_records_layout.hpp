// The records a module hands the host, as the host reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostsim::layout {

inline constexpr char kImageMarker[] = "ZNQ_Image_Information=";
inline constexpr std::size_t kImageMarkerLength = 22;
static_assert(sizeof kImageMarker - 1 == kImageMarkerLength);

struct image_info_image {
  char marker[24];              // 0x00: marker, two NULs
  std::uint32_t signature;      // 0x18
  std::uint32_t layout_value;   // 0x1C
  char release[6];              // 0x20
  char maintenance_id[20];      // 0x26
  char build_date[30];          // 0x3A
  const void* descriptor_list;  // 0x58: descriptor addresses, null-ended
  const char* copyright;        // 0x60
  char level[8];                // 0x68
};
static_assert(sizeof(image_info_image) == 112);
static_assert(offsetof(image_info_image, signature) == 0x18);
static_assert(offsetof(image_info_image, layout_value) == 0x1C);
static_assert(offsetof(image_info_image, release) == 0x20);
static_assert(offsetof(image_info_image, maintenance_id) == 0x26);
static_assert(offsetof(image_info_image, build_date) == 0x3A);
static_assert(offsetof(image_info_image, descriptor_list) == 0x58);
static_assert(offsetof(image_info_image, copyright) == 0x60);
static_assert(offsetof(image_info_image, level) == 0x68);

struct module_descriptor_image {
  std::uint8_t lead[4];          // 0x00
  std::uint32_t size_a;          // 0x04
  std::uint32_t size_b;          // 0x08
  char name[12];                 // 0x0C
  void* (*query)(std::int32_t);  // 0x18
  std::uint32_t entry_value;     // 0x20
  std::uint32_t build_a;         // 0x24
  std::uint32_t build_b;         // 0x28
  std::uint32_t tail_value;      // 0x2C
};
static_assert(sizeof(module_descriptor_image) == 48);
static_assert(offsetof(module_descriptor_image, size_a) == 0x04);
static_assert(offsetof(module_descriptor_image, size_b) == 0x08);
static_assert(offsetof(module_descriptor_image, name) == 0x0C);
static_assert(offsetof(module_descriptor_image, query) == 0x18);
static_assert(offsetof(module_descriptor_image, entry_value) == 0x20);
static_assert(offsetof(module_descriptor_image, build_a) == 0x24);
static_assert(offsetof(module_descriptor_image, build_b) == 0x28);
static_assert(offsetof(module_descriptor_image, tail_value) == 0x2C);

struct reader_def_image {
  char name[32];               // 0x00
  std::uint8_t zero_20[6];     // 0x20
  std::uint16_t min_width;     // 0x26
  std::uint16_t max_width;     // 0x28
  std::uint16_t type_code;     // 0x2A
  std::uint16_t value_2c;      // 0x2C
  std::uint16_t value_2e;      // 0x2E
  std::uint16_t max_decimals;  // 0x30
  std::uint8_t zero_32[6];     // 0x32
};
static_assert(sizeof(reader_def_image) == 56);
static_assert(offsetof(reader_def_image, zero_20) == 0x20);
static_assert(offsetof(reader_def_image, min_width) == 0x26);
static_assert(offsetof(reader_def_image, max_width) == 0x28);
static_assert(offsetof(reader_def_image, type_code) == 0x2A);
static_assert(offsetof(reader_def_image, value_2c) == 0x2C);
static_assert(offsetof(reader_def_image, value_2e) == 0x2E);
static_assert(offsetof(reader_def_image, max_decimals) == 0x30);
static_assert(offsetof(reader_def_image, zero_32) == 0x32);

// Kind 1: count, then the address of `count` reader definitions 56 bytes apart.
struct name_list_image {
  std::int32_t count;       // 0x00
  std::uint8_t unused[4];   // 0x04
  const void* definitions;  // 0x08
};
static_assert(sizeof(name_list_image) == 16);
static_assert(offsetof(name_list_image, definitions) == 0x08);

// Kind 2: routine i at 8 + 8 * i; the count is the name list's.
inline constexpr std::size_t kRoutineListFirst = 8;

inline constexpr std::size_t kVersionRecordSize = 208;

}  // namespace hostsim::layout
