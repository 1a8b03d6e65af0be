/*
 * Holds the state behind an allocator: the object image that callers see, the bookkeeping of
 * blocks and requests, and a plan that can make a request fail. The two inline setters change that
 * state under the mutex.
 */
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "call_recorder.hpp"
#include "context_layout.hpp"
#include "failure_plan.hpp"
#include "hostsim/allocator.hpp"
#include "hostsim/instrumentation.hpp"
#include "own_memory.hpp"

namespace hostsim {

struct allocator::impl {
  layout::allocator_object_image object{};
  std::string name;
  call_recorder* recorder = nullptr;
  own_memory* memory = nullptr;  // the host's, asked before the bookkeeping of each block

  mutable std::mutex mutex;
  std::unordered_map<void*, std::uint64_t> blocks;  // block -> size
  std::vector<allocation_request> requests;
  failure_plan plan;
  std::uint64_t failed = 0;
  std::uint64_t live_bytes = 0;
  std::optional<std::uint8_t> fill = 0xA5;

  void* allocate(std::uint64_t size, std::uint32_t flags) noexcept;
  // Counting starts at this call: after five counted requests, fail_nth(2) picks the seventh, and
  // 0 cancels the choice.
  void fail_nth(std::uint64_t n) noexcept {
    std::lock_guard lock(mutex);
    plan.fail_nth(n);
  }
  void set_fill(std::optional<std::uint8_t> pattern) noexcept {
    std::lock_guard lock(mutex);
    fill = pattern;
  }
};

}  // namespace hostsim
