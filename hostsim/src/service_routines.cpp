// One set of entry routines per host in the pool: a routine receives only the
// caller's arguments, so its host index is what leads it to its host. Every
// entry forwards to the host's member routine of the same name.
#include <cstddef>
#include <utility>

#include "host_pool.hpp"

namespace hostsim {
namespace {

// What a routine of a host already destroyed gives back.
template <typename Result>
struct when_gone {
  template <typename... Args>
  static Result result(Args...) noexcept {
    return status_code::host_gone;
  }
};
template <>
struct when_gone<void> {
  template <typename... Args>
  static void result(Args...) noexcept {}
};
// get_option: no value, and the status says why.
template <>
struct when_gone<const char*> {
  static const char* result(const char*, status* option_status) noexcept {
    if (option_status != nullptr) {
      *option_status = status_code::host_gone;
    }
    return nullptr;
  }
};

template <int HostIndex, auto Member>
struct entry;

template <int HostIndex, typename Result, typename... Args,
          Result (host::impl::*Member)(Args...) noexcept>
struct entry<HostIndex, Member> {
  static Result call(Args... args) {
    host::impl* h = host_at(HostIndex);
    if (h == nullptr) [[unlikely]] {
      return when_gone<Result>::result(args...);
    }
    return (h->*Member)(args...);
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
