// An allocator object as the module sees it (a record whose first field is its
// allocation routine), and the host-side owner of every block it hands out.
// The blocks stay the host's: they are freed when the allocator is destroyed,
// or earlier through release().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hostsim {

struct allocation_request {
  std::uint64_t size;
  std::uint32_t flags;
  void* block;  // null when the allocation failed
};

class allocator {
 public:
  // The name shows in the host's call log ("host_allocator", "registry_allocator").
  explicit allocator(std::string name = "allocator");
  ~allocator();
  allocator(const allocator&) = delete;
  allocator& operator=(const allocator&) = delete;

  // The allocator object: what the host context or the registry points at.
  void* object() noexcept;
  const std::string& name() const noexcept;

  // Same as a call of the object's routine.
  void* allocate(std::uint64_t size, std::uint32_t flags) noexcept;
  // Frees a block this allocator handed out; false (and nothing freed) otherwise.
  bool release(void* block) noexcept;
  bool owns(const void* block) const noexcept;

  // Fault injection, counted from the call that sets it: fail_nth(1) fails the
  // next allocation only; fail_from(3) lets two succeed and fails every later one.
  void fail_nth(std::uint64_t n) noexcept;
  void fail_from(std::uint64_t n) noexcept;
  void clear_failure_plan() noexcept;

  // New blocks are filled with this byte (default 0xA5), or left as malloc gives them.
  void set_fill(std::optional<std::uint8_t> pattern) noexcept;

  std::uint64_t allocation_count() const noexcept;  // every request, failed ones too
  std::uint64_t failed_count() const noexcept;
  std::size_t live_blocks() const noexcept;
  std::uint64_t live_bytes() const noexcept;
  std::vector<allocation_request> requests() const;  // in order
  void clear_requests() noexcept;

  struct impl;
  impl& internals() noexcept { return *impl_; }

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace hostsim
