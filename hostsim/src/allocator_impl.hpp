#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "call_recorder.hpp"
#include "context_layout.hpp"
#include "hostsim/allocator.hpp"

namespace hostsim {

struct allocator::impl {
  layout::allocator_object_image object{};
  std::string name;
  call_recorder* recorder = nullptr;

  mutable std::mutex mutex;
  std::unordered_map<void*, std::uint64_t> blocks;  // block -> size
  std::vector<allocation_request> requests;
  std::uint64_t count = 0;
  std::uint64_t failed = 0;
  std::uint64_t live_bytes = 0;
  std::uint64_t fail_at = 0;       // the count that fails once, 0 for none
  std::uint64_t fail_from_at = 0;  // the first count of those that all fail, 0 for none
  std::optional<std::uint8_t> fill = 0xA5;

  void* allocate(std::uint64_t size, std::uint32_t flags) noexcept;
};

}  // namespace hostsim
