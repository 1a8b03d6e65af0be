/*
 * Gives a host the lowest free entry of a fixed table; a mutex orders claims and releases, while
 * host_in_slot reads without it.
 */
#include "host_slots.hpp"

#include <mutex>

namespace hostsim {

std::atomic<host::impl*> g_host_slots[kMaxHosts];

namespace {
std::mutex claim_mutex;
}

int claim_host_slot(host::impl* state) noexcept {
  std::lock_guard lock(claim_mutex);
  for (int slot = 0; slot < kMaxHosts; ++slot) {
    if (g_host_slots[slot].load(std::memory_order_relaxed) == nullptr) {
      // Pairs with the acquire load in host_in_slot.
      g_host_slots[slot].store(state, std::memory_order_release);
      return slot;
    }
  }
  return -1;
}

void release_host_slot(int slot) noexcept {
  std::lock_guard lock(claim_mutex);
  g_host_slots[slot].store(nullptr, std::memory_order_release);
}

}  // namespace hostsim
