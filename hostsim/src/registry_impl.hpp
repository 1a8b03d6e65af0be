#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context_layout.hpp"
#include "hostsim/registry.hpp"

namespace hostsim {

struct free_deleter {
  void operator()(void* block) const noexcept { std::free(block); }
};

struct registry::impl {
  layout::registry_image image{};
  allocator own{"registry_allocator"};
  std::unique_ptr<layout::directory_image, free_deleter> directory;
  struct binding {
    std::string key;
    std::uint32_t id;
  };
  // Read without a lock by concurrent lookups; changed only while no module reads.
  // A registry holds a handful of keys: a flat list, searched in order, is the
  // cheapest lookup a module can be given.
  std::vector<binding> bindings;
  std::uint32_t next = 1;

  void** page_for(std::uint32_t id);  // allocates the page on first use
  const std::uint32_t* find(std::string_view key) const noexcept;
};

}  // namespace hostsim
