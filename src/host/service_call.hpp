// Host services: one stub per service, its table and slot fixed here. A stub
// marks its table as used, then hands the caller's arguments unchanged to the
// host routine and returns its result (a tail call once optimised).
#pragma once

#include <atomic>
#include <cstdint>

#include "host/host_context.hpp"

namespace morvanel {

using status = std::uint32_t;

inline constexpr status kKeyNotBound = 0x80008026;
inline constexpr std::int32_t kAllocationFailed = 1016;

template <typename Fn>
inline Fn service_entry(int table, int slot) noexcept {
  auto* marks = host_field<unsigned char*>(host_offset::use_marks);
  // A plain byte store of 1; atomic_ref keeps concurrent readers of fields race-free.
  std::atomic_ref<unsigned char>(marks[table]).store(1, std::memory_order_relaxed);
  const auto* directory = host_field<const unsigned char*>(host_offset::service_directory);
  const auto* table_entries = read_at<const unsigned char*>(directory, 8 * std::size_t(table));
  return read_at<Fn>(table_entries, 8 * std::size_t(slot));
}

template <int Table, int Slot, typename Signature>
struct service;

template <int Table, int Slot, typename R, typename... Args>
struct service<Table, Slot, R(Args...)> {
  static R call(Args... args) noexcept {
    return service_entry<R (*)(Args...)>(Table, Slot)(args...);
  }
};

// registry handle; address of a fresh id; 0; 0
inline constexpr auto registry_new_id =
    &service<0, 190, status(void*, std::uint32_t*, std::int64_t, std::int64_t)>::call;
// registry handle; item id; item pointer
inline constexpr auto registry_set = &service<0, 192, status(void*, std::uint32_t, void*)>::call;
// address of a reader_call
inline constexpr auto standard_numeric_read = &service<0, 305, status(void*)>::call;
// buffer; length in bytes
inline constexpr auto upcase_in_place = &service<0, 331, status(char*, std::int32_t)>::call;
// source; source length; source encoding; destination; in/out destination length;
// destination encoding; 0
inline constexpr auto transcode = &service<0, 333,
                                           status(const void*, std::int32_t, std::int32_t, void*,
                                                  std::int32_t*, std::int32_t, std::int32_t)>::call;
// failure code; detail
inline constexpr auto report_failure = &service<39, 4, void(std::int32_t, std::int32_t)>::call;
// NUL-terminated name; address of the status -> NUL-terminated value or null
inline constexpr auto get_option = &service<39, 41, const char*(const char*, status*)>::call;
// registry handle; 1; key; key length; item id
inline constexpr auto registry_bind_name =
    &service<39, 164, status(void*, std::int32_t, const char*, std::int32_t, std::uint32_t)>::call;
// registry handle; 0; key; key length; address of the id; address of the directory pointer
inline constexpr auto registry_lookup =
    &service<39, 166,
             status(void*, std::int32_t, const char*, std::int32_t, std::uint32_t*, void**)>::call;

}  // namespace morvanel
