// The services the host offers through its service tables: where each one
// stands (table, slot) and the exact routine type a caller uses.
#pragma once

#include <cstdint>

#include "hostsim/status.hpp"

namespace hostsim {

// Size of the service-table directory and of every table in it.
inline constexpr int kServiceTableCount = 64;
inline constexpr int kServiceTableSlots = 512;

struct service_slot {
  int table;
  int slot;
};

namespace service_at {
inline constexpr service_slot registry_new_id{0, 190};
inline constexpr service_slot registry_set{0, 192};
inline constexpr service_slot standard_numeric_read{0, 305};
inline constexpr service_slot upcase_in_place{0, 331};
inline constexpr service_slot transcode{0, 333};
inline constexpr service_slot report_failure{39, 4};
inline constexpr service_slot get_option{39, 41};
inline constexpr service_slot registry_bind_name{39, 164};
inline constexpr service_slot registry_lookup{39, 166};
}  // namespace service_at

// registry handle; address of the fresh id; 0; 0
using registry_new_id_fn = status (*)(void* registry, std::uint32_t* id, std::int64_t,
                                      std::int64_t);
// registry handle; item id; item pointer
using registry_set_fn = status (*)(void* registry, std::uint32_t id, void* item);
// address of an 80-byte reader call record
using standard_numeric_read_fn = status (*)(void* reader_call);
// buffer; length in bytes
using upcase_in_place_fn = status (*)(char* buffer, std::int32_t length);
// source; source length; source encoding; destination; in: capacity, out: bytes written;
// destination encoding; 0
using transcode_fn = status (*)(const void* source, std::int32_t source_length,
                                std::int32_t source_encoding, void* destination,
                                std::int32_t* destination_length, std::int32_t destination_encoding,
                                std::int32_t zero);
// failure code; detail
using report_failure_fn = void (*)(std::int32_t code, std::int32_t detail);
// NUL-terminated name; status out -> NUL-terminated value or null
using get_option_fn = const char* (*)(const char* name, status* option_status);
// registry handle; 1; key; key length; item id
using registry_bind_name_fn = status (*)(void* registry, std::int32_t one, const char* key,
                                         std::int32_t key_length, std::uint32_t id);
// registry handle; 0; key; key length; id out; directory out
using registry_lookup_fn = status (*)(void* registry, std::int32_t zero, const char* key,
                                      std::int32_t key_length, std::uint32_t* id, void** directory);
// Allocation routine of an allocator object: the object; size in bytes; flags.
using allocate_fn = void* (*)(void* allocator_object, std::uint64_t size, std::uint32_t flags);
// What stands in every slot the host does not fill; returns service_not_offered.
using not_offered_fn = std::uint64_t (*)();

// The routines one host has put in its tables, read back from them.
struct service_routines {
  registry_new_id_fn registry_new_id;
  registry_set_fn registry_set;
  standard_numeric_read_fn standard_numeric_read;
  upcase_in_place_fn upcase_in_place;
  transcode_fn transcode;
  report_failure_fn report_failure;
  get_option_fn get_option;
  registry_bind_name_fn registry_bind_name;
  registry_lookup_fn registry_lookup;
};

}  // namespace hostsim
