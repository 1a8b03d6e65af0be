#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context_layout.hpp"
#include "hostsim/registry.hpp"
#include "own_memory.hpp"

namespace hostsim {

struct free_deleter {
  void operator()(void* block) const noexcept { std::free(block); }
};

struct registry::impl {
  layout::registry_image image{};
  allocator own{"registry_allocator"};
  own_memory* memory = nullptr;  // the host's, asked before every page and binding
  std::unique_ptr<layout::directory_image, free_deleter> directory;
  // The pages in use lie in [first_page, end_page): the directory has 65,536
  // places, and a registry uses one or two, so freeing walks only these.
  std::size_t first_page = layout::kDirectoryPages;
  std::size_t end_page = 0;
  struct binding {
    std::string key;
    std::uint32_t id;
    // The key's first and last 8 bytes (overlapping below 16), so that keys
    // of 8 to 16 bytes compare as two words without a call.
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
  };
  // Read without a lock by concurrent lookups; changed only while no module reads.
  // A registry holds a handful of keys: a flat list, searched in order, is the
  // cheapest lookup a module can be given.
  std::vector<binding> bindings;
  std::uint32_t next = 1;

  // Allocates the page on first use; std::bad_alloc when it cannot.
  void** page_for(std::uint32_t id);
  // Inline: every registry_lookup runs it. Keys of other lengths go to
  // find_compared, out of line, which compares their bytes.
  const std::uint32_t* find(std::string_view key) const noexcept;
  const std::uint32_t* find_compared(std::string_view key) const noexcept;
};

namespace registry_detail {

inline std::uint64_t word_at(const char* bytes) noexcept {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline constexpr std::size_t kWordKeyShortest = 8;
inline constexpr std::size_t kWordKeyLongest = 16;

}  // namespace registry_detail

inline const std::uint32_t* registry::impl::find(std::string_view key) const noexcept {
  using namespace registry_detail;
  const std::size_t size = key.size();
  if (size >= kWordKeyShortest && size <= kWordKeyLongest) {
    const std::uint64_t head = word_at(key.data());
    const std::uint64_t tail = word_at(key.data() + size - sizeof tail);
    for (const binding& b : bindings) {
      if (b.key.size() == size && b.head == head && b.tail == tail) {
        return &b.id;
      }
    }
    return nullptr;
  }
  return find_compared(key);
}

}  // namespace hostsim
