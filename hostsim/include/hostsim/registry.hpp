// The named-item registry: ids issued by the registry, items set under ids,
// keys bound to ids. The memory image the module reads (registry handle with
// its allocator at 0x28, directory of pages) is kept in step with every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/allocator.hpp"

namespace hostsim {

class registry {
 public:
  registry();
  ~registry();
  registry(const registry&) = delete;
  registry& operator=(const registry&) = delete;

  // The handle the owner record holds and every registry service takes.
  void* handle() noexcept;
  // The registry's own allocator object, at byte 0x28 of the handle.
  allocator& own_allocator() noexcept;

  // The same operations the services perform, without logging. Ids are issued
  // in sequence from 1 (host_controls may move the sequence); page = id >> 16,
  // entry = id & 0xFFFF. set and bind throw std::bad_alloc when the memory
  // for a page or a binding cannot be had, and then change nothing.
  std::uint32_t new_id() noexcept;
  void set(std::uint32_t id, void* item);
  void bind(std::string_view key, std::uint32_t id);

  std::optional<std::uint32_t> id_of(std::string_view key) const;
  void* item(std::uint32_t id) const noexcept;  // null when nothing is set
  void* item_for(std::string_view key) const;   // null when unbound or unset
  std::vector<std::string> keys() const;

  // What another module would do: a fresh id, the key bound to it, a block of
  // `size` bytes from the registry's allocator set under it. Returns the block.
  void* create_item(std::string_view key, std::uint64_t size, std::uint32_t flags = 0x2006);

  struct impl;  // the state, known only inside hostsim

 private:
  friend struct detail::inner_access;
  std::unique_ptr<impl> impl_;
};

}  // namespace hostsim
