// The services the host offers through its service tables. Every one of them
// is one row of HOSTSIM_SERVICES; the row gives where it stands (table, slot),
// the exact routine type a caller uses, and what a recording of it holds. From
// the rows come the routine types, service_at, service_routines, the rows of
// kServices (recording names, documentation) and the host's entry routines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hostsim/status.hpp"

namespace hostsim {

// Hosts that may exist at once: each has service routines of its own.
inline constexpr int kMaxHosts = 16;

// Size of the service-table directory and of every table in it.
inline constexpr int kServiceTableCount = 64;
inline constexpr int kServiceTableSlots = 512;

// X(name, table, slot, result type, parameters, arguments in words, what a recording holds)
// A recording's `text` and `values` are those of service_call (instrumentation.hpp).
#define HOSTSIM_SERVICES(X)                                                                        \
  X(registry_new_id, 0, 190, status,                                                               \
    (void* registry, std::uint32_t* id, std::int64_t a, std::int64_t b),                           \
    "registry handle; address of the fresh id; 0; 0", "values {arg3, arg4, issued id}")            \
  X(registry_set, 0, 192, status, (void* registry, std::uint32_t id, void* item),                  \
    "registry handle; item id; item pointer", "values {id, item address}")                         \
  X(standard_numeric_read, 0, 305, status, (void* reader_call),                                    \
    "address of an 80-byte reader call record",                                                    \
    "text the width bytes at input; values {width, decimals, length, flags}")                      \
  X(upcase_in_place, 0, 331, status, (char* buffer, std::int32_t length),                          \
    "buffer; length in bytes", "text the buffer before; values {length}")                          \
  X(transcode, 0, 333, status,                                                                     \
    (const void* source, std::int32_t source_length, std::int32_t source_encoding,                 \
     void* destination, std::int32_t* destination_length, std::int32_t destination_encoding,       \
     std::int32_t zero),                                                                           \
    "source; source length; source encoding; destination; in: capacity, out: bytes written; "      \
    "destination encoding; 0",                                                                     \
    "text source bytes; values {source length, source encoding, capacity, destination "            \
    "encoding, arg7, bytes written or -1}")                                                        \
  X(report_failure, 39, 4, void, (std::int32_t code, std::int32_t detail), "failure code; detail", \
    "values {code, detail}")                                                                       \
  X(get_option, 39, 41, const char*, (const char* name, status* option_status),                    \
    "NUL-terminated name; status out; yields the NUL-terminated value or null",                    \
    "text name; values {status}")                                                                  \
  X(registry_bind_name, 39, 164, status,                                                           \
    (void* registry, std::int32_t one, const char* key, std::int32_t key_length,                   \
     std::uint32_t id),                                                                            \
    "registry handle; 1; key; key length; item id",                                                \
    "text key bytes; values {arg2, key length, id}")                                               \
  X(registry_lookup, 39, 166, status,                                                              \
    (void* registry, std::int32_t zero, const char* key, std::int32_t key_length,                  \
     std::uint32_t* id, void** directory),                                                         \
    "registry handle; 0; key; key length; id out; directory out",                                  \
    "text key bytes; values {arg2, key length, id or -1 when unbound}")

// The routine type of each service: registry_new_id_fn and so on.
#define HOSTSIM_SERVICE_TYPE(name, table, slot, result, parameters, arguments, recorded) \
  using name##_fn = result(*) parameters;
HOSTSIM_SERVICES(HOSTSIM_SERVICE_TYPE)
#undef HOSTSIM_SERVICE_TYPE

// Allocation routine of an allocator object: the object; size in bytes; flags.
using allocate_fn = void* (*)(void* allocator_object, std::uint64_t size, std::uint32_t flags);
// What stands in every slot the host does not fill; returns service_not_offered.
using not_offered_fn = std::uint64_t (*)();

struct service_slot {
  int table;
  int slot;
};

namespace service_at {
#define HOSTSIM_SERVICE_AT(name, table, slot, result, parameters, arguments, recorded) \
  inline constexpr service_slot name{table, slot};
HOSTSIM_SERVICES(HOSTSIM_SERVICE_AT)
#undef HOSTSIM_SERVICE_AT
}  // namespace service_at

// The routines one host has put in its tables, read back from them.
struct service_routines {
#define HOSTSIM_SERVICE_FIELD(name, table, slot, result, parameters, arguments, recorded) \
  name##_fn name;
  HOSTSIM_SERVICES(HOSTSIM_SERVICE_FIELD)
#undef HOSTSIM_SERVICE_FIELD
};

// The services by number, in row order.
enum class service : int {
#define HOSTSIM_SERVICE_ID(name, table, slot, result, parameters, arguments, recorded) name,
  HOSTSIM_SERVICES(HOSTSIM_SERVICE_ID)
#undef HOSTSIM_SERVICE_ID
};

struct service_row {
  std::string_view name;
  int table;
  int slot;
  std::string_view arguments;
  std::string_view recorded;
};

inline constexpr std::array kServices{
#define HOSTSIM_SERVICE_ROW(name, table, slot, result, parameters, arguments, recorded) \
  service_row{#name, table, slot, arguments, recorded},
    HOSTSIM_SERVICES(HOSTSIM_SERVICE_ROW)
#undef HOSTSIM_SERVICE_ROW
};

inline constexpr const service_row& row_of(service s) noexcept {
  return kServices[static_cast<std::size_t>(s)];
}

// The tables the host fills; every other entry of the directory leads to a
// table that holds only routines for slots not offered.
inline constexpr std::array<int, 2> kOfferedTables{0, 39};

// Position of `table` in kOfferedTables, or -1.
constexpr int offered_index(int table) noexcept {
  for (std::size_t i = 0; i < kOfferedTables.size(); ++i) {
    if (kOfferedTables[i] == table) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Every row stands in an offered table, inside it, and in a place of its own.
constexpr bool rows_fit_the_tables() noexcept {
  for (std::size_t i = 0; i < kServices.size(); ++i) {
    const service_row& row = kServices[i];
    if (offered_index(row.table) < 0 || row.slot < 0 || row.slot >= kServiceTableSlots) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (kServices[j].table == row.table && kServices[j].slot == row.slot) {
        return false;
      }
    }
  }
  return true;
}
static_assert(rows_fit_the_tables(),
              "a service row outside the offered tables, or two in one place");

}  // namespace hostsim
