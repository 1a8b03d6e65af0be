// The fixed pool of host slots. Each slot has its own service routines, which
// find their host here; a host takes a slot for its lifetime.
#pragma once

#include <atomic>

#include "host_impl.hpp"

namespace hostsim {

extern std::atomic<host::impl*> g_host_slots[kMaxHosts];

// -1 when every slot is taken.
int claim_host_slot(host::impl* state) noexcept;
void release_host_slot(int slot) noexcept;

inline host::impl* host_in_slot(int slot) noexcept {
  return g_host_slots[slot].load(std::memory_order_acquire);
}

// The routines of a slot, and what stands in the slots its tables leave empty.
const service_routines& routines_for_slot(int slot) noexcept;
not_offered_fn not_offered_routine(int host_slot, int table, int slot) noexcept;

}  // namespace hostsim
