/*
 * Maps keys to numeric ids and ids to item pointers. Bindings form a list of key and id, while
 * items sit in a two-level table whose pages are allocated on first use. A lookup by key finds the
 * id first and then reads its slot. The registry frees its pages but not the items stored in them.
 */
#include "hostsim/registry.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "registry_impl.hpp"

namespace hostsim {
namespace {

// The upper 16 bits choose the page and the lower 16 the entry: id 0x00020005 is entry 5 of page
// 2.
std::size_t page_of(std::uint32_t id) noexcept {
  return id >> 16;
}
std::size_t entry_of(std::uint32_t id) noexcept {
  return id & 0xFFFFu;
}

}  // namespace

void** registry::impl::page_for(std::uint32_t id) {
  void**& page = directory->pages[page_of(id)];
  if (page == nullptr) {
    // The failure plan is asked before anything changes, so a throw leaves the directory as it
    // was.
    if (memory != nullptr) {
      memory->take();
    }
    page = static_cast<void**>(std::calloc(layout::kPageEntries, sizeof(void*)));
    if (page == nullptr) {
      throw std::bad_alloc();
    }
    // Widens the range of pages the destructor walks; a page outside it would never be freed.
    first_page = std::min<std::size_t>(first_page, page_of(id));
    end_page = std::max<std::size_t>(end_page, page_of(id) + std::size_t{1});
  }
  return page;
}

// The result points into `bindings`, so it holds only until a binding is added.
const std::uint32_t* registry::impl::find_compared(std::string_view key) const noexcept {
  for (const binding& b : bindings) {
    if (b.key.size() == key.size() && std::memcmp(b.key.data(), key.data(), key.size()) == 0) {
      return &b.id;
    }
  }
  return nullptr;
}

registry::registry() : impl_(std::make_unique<impl>()) {
  // calloc: the page table is large and mostly never touched.
  impl_->directory.reset(
      static_cast<layout::directory_image*>(std::calloc(1, sizeof(layout::directory_image))));
  if (!impl_->directory) {
    throw std::bad_alloc();
  }
  impl_->image.signature = layout::kRegistrySignature;
  impl_->image.owner = this;
  impl_->image.allocator_object = impl_->own.object();
}

registry::~registry() {
  // Gaps in the range are null, which free() ignores.
  for (std::size_t page = impl_->first_page; page < impl_->end_page; ++page) {
    std::free(impl_->directory->pages[page]);
  }
}

void* registry::handle() noexcept {
  return &impl_->image;
}

allocator& registry::own_allocator() noexcept {
  return impl_->own;
}

std::uint32_t registry::new_id() noexcept {
  return impl_->next++;
}

void registry::set(std::uint32_t id, void* item) {
  impl_->page_for(id)[entry_of(id)] = item;
}

// A key has one binding: binding it again replaces the id and takes no memory.
void registry::bind(std::string_view key, std::uint32_t id) {
  for (auto& b : impl_->bindings) {
    if (b.key == key) {
      b.id = id;
      return;
    }
  }
  if (impl_->memory != nullptr) {
    impl_->memory->take();
  }
  impl::binding added{std::string(key), id};
  if (key.size() >= registry_detail::kWordKeyShortest &&
      key.size() <= registry_detail::kWordKeyLongest) {
    added.head = registry_detail::word_at(key.data());
    // The tail word ends at the key's last byte, so it may overlap the head in a short key.
    added.tail = registry_detail::word_at(key.data() + key.size() - sizeof added.tail);
  }
  impl_->bindings.push_back(std::move(added));
}

std::optional<std::uint32_t> registry::id_of(std::string_view key) const {
  const std::uint32_t* id = impl_->find(key);
  return id ? std::optional(*id) : std::nullopt;
}

void* registry::item(std::uint32_t id) const noexcept {
  void** page = impl_->directory->pages[page_of(id)];
  return page == nullptr ? nullptr : page[entry_of(id)];
}

void* registry::item_for(std::string_view key) const {
  const std::uint32_t* id = impl_->find(key);
  return id ? item(*id) : nullptr;
}

std::vector<std::string> registry::keys() const {
  std::vector<std::string> out;
  for (const auto& b : impl_->bindings) {
    out.push_back(b.key);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// An existing key moves to the new id, and its old item stays under the old one. If the allocation
// gives null, the key remains bound but no item is stored.
void* registry::create_item(std::string_view key, std::uint64_t size, std::uint32_t flags) {
  const std::uint32_t id = new_id();
  bind(key, id);
  void* block = impl_->own.allocate(size, flags);
  if (block != nullptr) {
    set(id, block);
  }
  return block;
}

}  // namespace hostsim
