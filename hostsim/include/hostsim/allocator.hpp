// An allocator object as the module sees it (a record whose first field is its
// allocation routine), and the host-side owner of every block it hands out.
// The blocks stay the host's: they are freed when the allocator is destroyed,
// or earlier through release() and release_all().
//
// What a test may watch and change about an allocator (failure by count, the
// fill of new blocks, the record of requests) is allocator_controls
// (host_controls.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace hostsim {

namespace detail {
struct inner_access;
}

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

  // Same as a call of the object's routine: a block, or null when none can be had.
  void* allocate(std::uint64_t size, std::uint32_t flags) noexcept;
  // Frees a block this allocator handed out; false (and nothing freed) otherwise.
  bool release(void* block) noexcept;
  bool owns(const void* block) const noexcept;
  // Frees every block it has handed out, as a host does with the lists a
  // module gave it once it has read them, and forgets the requests that
  // yielded them. Returns the number of blocks freed.
  std::size_t release_all() noexcept;

  struct impl;  // the state, known only inside hostsim

 private:
  friend struct detail::inner_access;
  std::unique_ptr<impl> impl_;
};

}  // namespace hostsim
