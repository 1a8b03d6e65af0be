// The constant records the host reads from the module: image_info, the
// descriptor list, the module descriptor, the reader definition and the
// version record. All are initialised data, fixed when the library is built.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvanel {

struct module_descriptor;

struct image_info {
  char marker[24];                     // "ZNQ_Image_Information=", two NULs
  std::uint32_t magic;                 // 0xB0BDEBED
  std::uint32_t eight;                 // 8
  char release[6];                     // d.dd, NUL-filled
  char maintenance_id[20];             // release.ddLdL + MMDDYY, NUL-filled
  char build_date[30];                 // "Mon dd yyyy", NUL-filled
  const void* const* descriptor_list;  // module descriptors, null-ended
  const char* copyright;               // one line, NUL-terminated
  char level[8];                       // "001", NUL-filled
};
static_assert(sizeof(image_info) == 112);
static_assert(offsetof(image_info, magic) == 0x18);
static_assert(offsetof(image_info, eight) == 0x1C);
static_assert(offsetof(image_info, release) == 0x20);
static_assert(offsetof(image_info, maintenance_id) == 0x26);
static_assert(offsetof(image_info, build_date) == 0x3A);
static_assert(offsetof(image_info, descriptor_list) == 0x58);
static_assert(offsetof(image_info, copyright) == 0x60);
static_assert(offsetof(image_info, level) == 0x68);

using query_fn = void* (*)(std::int32_t kind);

struct module_descriptor {
  std::uint8_t lead[4];   // 00 00 FF FF
  std::uint32_t size_a;   // 0x400
  std::uint32_t size_b;   // 0x400
  char name[12];          // "morvanel", NUL-filled
  query_fn query;         // module_query
  std::uint32_t one;      // 1
  std::uint32_t build_a;  // build data: the build date as yyyymmdd
  std::uint32_t build_b;  // build data: the first 32 bits of the commit
  std::uint32_t fifteen;  // 0xF
};
static_assert(sizeof(module_descriptor) == 48);
static_assert(offsetof(module_descriptor, size_a) == 0x04);
static_assert(offsetof(module_descriptor, size_b) == 0x08);
static_assert(offsetof(module_descriptor, name) == 0x0C);
static_assert(offsetof(module_descriptor, query) == 0x18);
static_assert(offsetof(module_descriptor, one) == 0x20);
static_assert(offsetof(module_descriptor, build_a) == 0x24);
static_assert(offsetof(module_descriptor, build_b) == 0x28);
static_assert(offsetof(module_descriptor, fifteen) == 0x2C);

struct reader_def {
  char name[32];  // "@EUROX", NUL-filled
  std::uint8_t zero_20[6];
  std::uint16_t min_width;  // 1
  std::uint16_t max_width;  // 32
  std::uint16_t six;        // 6
  std::uint16_t zero_2c;
  std::uint16_t zero_2e;
  std::uint16_t max_decimals;  // 31
  std::uint8_t zero_32[6];
};
static_assert(sizeof(reader_def) == 56);
static_assert(offsetof(reader_def, zero_20) == 0x20);
static_assert(offsetof(reader_def, min_width) == 0x26);
static_assert(offsetof(reader_def, max_width) == 0x28);
static_assert(offsetof(reader_def, six) == 0x2A);
static_assert(offsetof(reader_def, zero_2c) == 0x2C);
static_assert(offsetof(reader_def, zero_2e) == 0x2E);
static_assert(offsetof(reader_def, max_decimals) == 0x30);
static_assert(offsetof(reader_def, zero_32) == 0x32);

// 26 fields of 8 bytes; field 3 is the build time, the others texts or zero.
struct version_record {
  const char* stamp;            // 0: maintenance id (10) + MMDDYYYY
  const char* build_area;       // 1
  const char* empty_2;          // 2
  std::int64_t build_time;      // 3: POSIX seconds
  const char* branch;           // 4: 4-letter word
  const char* commit;           // 5: 8 letters and digits
  const char* format;           // 6: 3-letter word
  const char* platform;         // 7: 19 characters
  const char* empty_8;          // 8
  const char* kind;             // 9: 7-letter word
  const char* colons;           // 10: "::"
  const char* empty_11;         // 11
  const char* hotfix;           // 12: marker + 39 blanks
  const char* image_id;         // 13: 14 letters and digits
  const char* description;      // 14: marker + 40 blanks
  const char* build_code;       // 15: 5 lower-case letters and digits
  const char* build_time_text;  // 16: 28 characters, local time
  std::uint64_t zero[9];        // 17 to 25
};
static_assert(sizeof(version_record) == 208);
static_assert(offsetof(version_record, build_time) == 0x18);
static_assert(offsetof(version_record, hotfix) == 0x60);
static_assert(offsetof(version_record, description) == 0x70);
static_assert(offsetof(version_record, build_code) == 0x78);
static_assert(offsetof(version_record, build_time_text) == 0x80);
static_assert(offsetof(version_record, zero) == 0x88);

extern const image_info the_image_info;
extern const module_descriptor the_module_descriptor;
extern const reader_def the_reader_def;
extern const version_record the_version_record;

// The query entry the descriptor points at.
void* module_query(std::int32_t kind) noexcept;

}  // namespace morvanel
