// The host's own memory: registry pages and bindings, the bookkeeping of the
// blocks its allocators hand out, the working memory of conversions. Each such
// allocation asks here first, so that a test can make them fail by count
// (host_controls), and every one that fails, planned or not, and is answered
// with out_of_memory or a null block instead of an exception is counted as a
// shortfall (host::out_of_memory_count).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "failure_plan.hpp"

namespace hostsim {

class own_memory {
 public:
  // Counts one allocation; false when the plan makes it fail.
  bool grant() noexcept {
    std::lock_guard lock(mutex_);
    return !plan_.next_fails();
  }
  // As grant(), throwing std::bad_alloc in place of false.
  void take() {
    if (!grant()) {
      throw std::bad_alloc();
    }
  }

  void note_shortfall() noexcept { shortfalls_.fetch_add(1, std::memory_order_relaxed); }
  std::uint64_t shortfalls() const noexcept { return shortfalls_.load(std::memory_order_relaxed); }

  void fail_nth(std::uint64_t n) noexcept {
    std::lock_guard lock(mutex_);
    plan_.fail_nth(n);
  }
  void fail_from(std::uint64_t n) noexcept {
    std::lock_guard lock(mutex_);
    plan_.fail_from(n);
  }
  void clear_plan() noexcept {
    std::lock_guard lock(mutex_);
    plan_.clear();
  }
  std::uint64_t requests() const noexcept {
    std::lock_guard lock(mutex_);
    return plan_.count();
  }

 private:
  mutable std::mutex mutex_;
  failure_plan plan_;
  std::atomic<std::uint64_t> shortfalls_{0};
};

}  // namespace hostsim
