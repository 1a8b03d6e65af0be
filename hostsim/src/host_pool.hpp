// The fixed pool of hosts. Each place in the pool has its own service
// routines, which find their host here by its index; a host takes a place for
// its lifetime.
#pragma once

#include <atomic>

#include "host_impl.hpp"
#include "not_offered.hpp"

namespace hostsim {

extern std::atomic<host::impl*> g_hosts[kMaxHosts];

// -1 when every place is taken.
int claim_host_index(host::impl* state) noexcept;
void release_host_index(int host_index) noexcept;

inline host::impl* host_at(int host_index) noexcept {
  return g_hosts[host_index].load(std::memory_order_acquire);
}

// The routines of a host index.
const service_routines& routines_for_host(int host_index) noexcept;

}  // namespace hostsim
