// The host_context: the host's record handed to mcn_main, reached at fixed byte
// offsets. This file and service_call.hpp are the only places that know them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvanel {

// Opaque: the module knows the record only by the offsets below.
struct host_context;

// The module's only process-wide variable; set by mcn_main, never cleared.
extern host_context* current_host;

namespace host_offset {
inline constexpr std::size_t service_directory = 0x000;     // table k at entry k
inline constexpr std::size_t use_marks = 0x008;             // byte per table number
inline constexpr std::size_t owner_record = 0x020;          // registry handle at 0x110 of it
inline constexpr std::size_t upcase_map = 0x030;            // 256 bytes
inline constexpr std::size_t class_table = 0x040;           // 256 bytes, bits 0x01 / 0x02
inline constexpr std::size_t host_allocator = 0x050;        // allocator object
inline constexpr std::size_t encoding_description = 0x068;  // or null
inline constexpr std::size_t locale_record = 0x108;
inline constexpr std::size_t no_owner_record = 0x2F8;  // non-null: no owner record

inline constexpr std::size_t owner_registry_handle = 0x110;
inline constexpr std::size_t registry_allocator = 0x28;
inline constexpr std::size_t directory_pages = 0x30;
inline constexpr std::size_t encoding_multibyte = 0x18;  // 8 bytes, non-zero when multi-byte
inline constexpr std::size_t locale_encoding_id = 0x2C;  // 32-bit
}  // namespace host_offset

// Host memory has no alignment promise: every field is read with memcpy.
template <typename T>
inline T read_at(const void* base, std::size_t offset) noexcept {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, sizeof value);
  return value;
}

template <typename T>
inline T host_field(std::size_t offset) noexcept {
  return read_at<T>(current_host, offset);
}

// Allocation through an allocator object: its first field is the routine.
using allocate_fn = void* (*)(void* allocator, std::uint64_t size, std::uint32_t flags);
inline constexpr std::uint32_t kHostBlockFlags = 0x2006;

inline void* allocate_from(void* allocator, std::uint64_t size) noexcept {
  return read_at<allocate_fn>(allocator, 0)(allocator, size, kHostBlockFlags);
}

inline void* host_allocator() noexcept {
  return host_field<void*>(host_offset::host_allocator);
}

inline const unsigned char* upcase_map() noexcept {
  return host_field<const unsigned char*>(host_offset::upcase_map);
}

inline const unsigned char* class_table() noexcept {
  return host_field<const unsigned char*>(host_offset::class_table);
}

inline bool has_owner_record() noexcept {
  return host_field<const void*>(host_offset::no_owner_record) == nullptr;
}

// The registry handle held by the owner record; only valid when has_owner_record().
inline void* registry_handle() noexcept {
  return read_at<void*>(host_field<const void*>(host_offset::owner_record),
                        host_offset::owner_registry_handle);
}

inline void* registry_allocator(void* registry) noexcept {
  return read_at<void*>(registry, host_offset::registry_allocator);
}

// The item pointer: entry (id & 0xFFFF) of page (id >> 16) in the directory.
// A page the registry has not filled yet holds no item, nor does a directory
// the registry did not report.
inline void* directory_item(const void* directory, std::uint32_t id) noexcept {
  if (directory == nullptr) {
    return nullptr;
  }
  const auto* page =
      read_at<const unsigned char*>(directory, host_offset::directory_pages + 8 * (id >> 16));
  return page != nullptr ? read_at<void*>(page, 8 * (id & 0xFFFFu)) : nullptr;
}

inline bool encoding_is_multibyte() noexcept {
  const void* description = host_field<const void*>(host_offset::encoding_description);
  return description != nullptr &&
         read_at<std::uint64_t>(description, host_offset::encoding_multibyte) != 0;
}

inline std::int32_t current_encoding_id() noexcept {
  return read_at<std::int32_t>(host_field<const void*>(host_offset::locale_record),
                               host_offset::locale_encoding_id);
}

}  // namespace morvanel
