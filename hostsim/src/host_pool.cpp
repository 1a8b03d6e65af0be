/*
 * Keeps a table of host pointers that claims fill and releases clear under one mutex, while
 * host_at looks hosts up without it.
 */
#include "host_pool.hpp"

#include <mutex>

namespace hostsim {

std::atomic<host::impl*> g_hosts[kMaxHosts];

namespace {
std::mutex claim_mutex;
}

int claim_host_index(host::impl* state) noexcept {
  std::lock_guard lock(claim_mutex);
  for (int i = 0; i < kMaxHosts; ++i) {
    // Relaxed is enough: claims and releases hold claim_mutex, and the pointer is only compared
    // with null.
    if (g_hosts[i].load(std::memory_order_relaxed) == nullptr) {
      g_hosts[i].store(state, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void release_host_index(int host_index) noexcept {
  std::lock_guard lock(claim_mutex);
  g_hosts[host_index].store(nullptr, std::memory_order_release);
}

void note_misuse_at(int host_index, int table, int slot) noexcept {
  if (host::impl* h = host_at(host_index)) {
    h->note_misuse(table, slot);
  }
}

}  // namespace hostsim
