// One set of entry routines per host in the pool: a routine receives only the
// caller's arguments, so its host index is what leads it to its host. Every
// entry forwards to the host's member routine of the same name, and is where
// an exception from inside the host ends: the module gets a status instead
// (out_of_memory for std::bad_alloc, host_fault for anything else).
#include <cstddef>
#include <new>
#include <utility>

#include "host_pool.hpp"

namespace hostsim {
namespace {

// What a routine answers when the host cannot serve the call: `code` as the
// result, or written where the service writes its status.
template <typename Result>
struct refusal {
  template <typename... Args>
  static Result with(status code, Args...) noexcept {
    return code;
  }
};
template <>
struct refusal<void> {
  template <typename... Args>
  static void with(status, Args...) noexcept {}
};
// get_option: no value, and the status says why.
template <>
struct refusal<const char*> {
  static const char* with(status code, const char*, status* option_status) noexcept {
    if (option_status != nullptr) {
      *option_status = code;
    }
    return nullptr;
  }
};

template <int HostIndex, auto Member>
struct entry;

template <int HostIndex, typename Result, typename... Args, Result (host::impl::*Member)(Args...)>
struct entry<HostIndex, Member> {
  static Result call(Args... args) noexcept {
    host::impl* h = host_at(HostIndex);
    if (h == nullptr) [[unlikely]] {
      return refusal<Result>::with(status_code::host_gone, args...);
    }
    try {
      return (h->*Member)(args...);
    } catch (const std::bad_alloc&) {
      return refusal<Result>::with(h->short_of_memory(), args...);
    } catch (...) {
      return refusal<Result>::with(status_code::host_fault, args...);
    }
  }
};

template <int HostIndex>
constexpr service_routines routines_of() {
  return {
#define HOSTSIM_SERVICE_ENTRY(name, table, slot, result, parameters, arguments, recorded) \
  &entry<HostIndex, &host::impl::name>::call,
      HOSTSIM_SERVICES(HOSTSIM_SERVICE_ENTRY)
#undef HOSTSIM_SERVICE_ENTRY
  };
}

template <std::size_t... Indices>
constexpr std::array<service_routines, sizeof...(Indices)> all_hosts(
    std::index_sequence<Indices...>) {
  return {routines_of<static_cast<int>(Indices)>()...};
}

constexpr auto kRoutines = all_hosts(std::make_index_sequence<kMaxHosts>{});

}  // namespace

const service_routines& routines_for_host(int host_index) noexcept {
  return kRoutines[static_cast<std::size_t>(host_index)];
}

}  // namespace hostsim
