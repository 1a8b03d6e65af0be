// The records of the host's memory that modules read at fixed byte offsets:
// the host_context, the owner record, the registry handle, the registry
// directory, allocator objects, the encoding description and the locale record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostsim/services.hpp"

namespace hostsim::layout {

struct context_image {
  void* const* service_directory;  // 0x000: table k at entry k
  std::uint8_t* use_marks;         // 0x008: one byte per table
  std::uint8_t reserved_010[0x10];
  const void* owner_record;  // 0x020: registry handle at 0x110 of it
  std::uint8_t reserved_028[0x08];
  const std::uint8_t* upcase_map;  // 0x030: 256 bytes
  std::uint8_t reserved_038[0x08];
  const std::uint8_t* class_table;  // 0x040: 256 bytes, 0x01 upper, 0x02 lower
  std::uint8_t reserved_048[0x08];
  void* host_allocator;  // 0x050: allocator object
  std::uint8_t reserved_058[0x10];
  const void* encoding_description;  // 0x068: or null
  std::uint8_t reserved_070[0x98];
  const void* locale_record;  // 0x108
  std::uint8_t reserved_110[0x1E8];
  const void* no_owner_record;  // 0x2F8: non-null when there is no owner record
  std::uint8_t reserved_300[0x100];
};
static_assert(sizeof(context_image) == 0x400);
static_assert(offsetof(context_image, service_directory) == 0x000);
static_assert(offsetof(context_image, use_marks) == 0x008);
static_assert(offsetof(context_image, owner_record) == 0x020);
static_assert(offsetof(context_image, upcase_map) == 0x030);
static_assert(offsetof(context_image, class_table) == 0x040);
static_assert(offsetof(context_image, host_allocator) == 0x050);
static_assert(offsetof(context_image, encoding_description) == 0x068);
static_assert(offsetof(context_image, locale_record) == 0x108);
static_assert(offsetof(context_image, no_owner_record) == 0x2F8);

struct owner_record_image {
  std::uint8_t reserved_000[0x110];
  void* registry_handle;  // 0x110
};
static_assert(sizeof(owner_record_image) == 0x118);
static_assert(offsetof(owner_record_image, registry_handle) == 0x110);

struct allocator_object_image {
  allocate_fn allocate;  // 0x00: the routine every caller uses
  void* owner;           // 0x08: the host-side allocator
};
static_assert(sizeof(allocator_object_image) == 16);
static_assert(offsetof(allocator_object_image, allocate) == 0x00);
static_assert(offsetof(allocator_object_image, owner) == 0x08);

struct registry_image {
  std::uint64_t signature;  // 0x00: kRegistrySignature
  void* owner;              // 0x08: the host-side registry
  std::uint8_t reserved_010[0x18];
  void* allocator_object;  // 0x28: the registry's own allocator
};
static_assert(sizeof(registry_image) == 0x30);
static_assert(offsetof(registry_image, owner) == 0x08);
static_assert(offsetof(registry_image, allocator_object) == 0x28);

inline constexpr std::uint64_t kRegistrySignature = 0x5245474953545259ull;  // "REGISTRY"

// Items are entry (id & 0xFFFF) of page (id >> 16).
inline constexpr std::size_t kDirectoryPages = 0x10000;
inline constexpr std::size_t kPageEntries = 0x10000;

struct directory_image {
  std::uint8_t reserved_000[0x30];
  void** pages[kDirectoryPages];  // 0x30: page pointers, null until a page is used
};
static_assert(offsetof(directory_image, pages) == 0x30);
static_assert(sizeof(directory_image) == 0x30 + 8 * kDirectoryPages);

struct encoding_description_image {
  std::int32_t id;  // 0x00
  std::uint8_t reserved_004[4];
  const char* name;         // 0x08: iconv name
  std::uint64_t max_bytes;  // 0x10: most bytes of one character
  std::uint64_t multibyte;  // 0x18: non-zero when a character may take several bytes
};
static_assert(sizeof(encoding_description_image) == 0x20);
static_assert(offsetof(encoding_description_image, name) == 0x08);
static_assert(offsetof(encoding_description_image, max_bytes) == 0x10);
static_assert(offsetof(encoding_description_image, multibyte) == 0x18);

struct locale_record_image {
  std::uint8_t reserved_000[0x2C];
  std::int32_t encoding_id;  // 0x2C: the current encoding
};
static_assert(sizeof(locale_record_image) == 0x30);
static_assert(offsetof(locale_record_image, encoding_id) == 0x2C);

}  // namespace hostsim::layout
