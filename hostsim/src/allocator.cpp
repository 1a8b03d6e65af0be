#include "hostsim/allocator.hpp"

#include <cstdlib>
#include <cstring>

#include "allocator_impl.hpp"

namespace hostsim {
namespace {

// Beyond this a request fails as if memory had run out.
constexpr std::uint64_t kLargestBlock = std::uint64_t{1} << 30;

void* allocate_routine(void* object, std::uint64_t size, std::uint32_t flags) {
  layout::allocator_object_image image;
  std::memcpy(&image, object, sizeof image);
  return static_cast<allocator::impl*>(image.owner)->allocate(size, flags);
}

}  // namespace

void* allocator::impl::allocate(std::uint64_t size, std::uint32_t flags) noexcept {
  void* block = nullptr;
  {
    std::lock_guard lock(mutex);
    const std::uint64_t n = ++count;
    const bool planned_failure = n == fail_at || (fail_from_at != 0 && n >= fail_from_at);
    if (!planned_failure && size <= kLargestBlock) {
      // A zero-byte request still yields a block of its own.
      block = std::malloc(size == 0 ? 1 : size);
    }
    if (block == nullptr) {
      ++failed;
    } else {
      if (fill) {
        std::memset(block, *fill, size);
      }
      blocks.emplace(block, size);
      live_bytes += size;
    }
    requests.push_back({size, flags, block});
  }
  if (recorder != nullptr && recorder->recording()) {
    recorder->record({-1,
                      -1,
                      name,
                      {},
                      {static_cast<std::int64_t>(size), flags},
                      reinterpret_cast<std::uintptr_t>(block)});
  }
  return block;
}

allocator::allocator(std::string name) : impl_(std::make_unique<impl>()) {
  impl_->object.allocate = &allocate_routine;
  impl_->object.owner = impl_.get();
  impl_->name = std::move(name);
}

allocator::~allocator() {
  for (auto& [block, size] : impl_->blocks) {
    std::free(block);
  }
}

void* allocator::object() noexcept {
  return &impl_->object;
}

const std::string& allocator::name() const noexcept {
  return impl_->name;
}

void* allocator::allocate(std::uint64_t size, std::uint32_t flags) noexcept {
  return impl_->allocate(size, flags);
}

bool allocator::release(void* block) noexcept {
  std::lock_guard lock(impl_->mutex);
  auto found = impl_->blocks.find(block);
  if (found == impl_->blocks.end()) {
    return false;
  }
  impl_->live_bytes -= found->second;
  std::free(found->first);
  impl_->blocks.erase(found);
  return true;
}

bool allocator::owns(const void* block) const noexcept {
  std::lock_guard lock(impl_->mutex);
  return impl_->blocks.count(const_cast<void*>(block)) != 0;
}

void allocator::fail_nth(std::uint64_t n) noexcept {
  std::lock_guard lock(impl_->mutex);
  impl_->fail_at = n == 0 ? 0 : impl_->count + n;
}

void allocator::fail_from(std::uint64_t n) noexcept {
  std::lock_guard lock(impl_->mutex);
  impl_->fail_from_at = n == 0 ? 0 : impl_->count + n;
}

void allocator::clear_failure_plan() noexcept {
  std::lock_guard lock(impl_->mutex);
  impl_->fail_at = 0;
  impl_->fail_from_at = 0;
}

void allocator::set_fill(std::optional<std::uint8_t> pattern) noexcept {
  std::lock_guard lock(impl_->mutex);
  impl_->fill = pattern;
}

std::uint64_t allocator::allocation_count() const noexcept {
  std::lock_guard lock(impl_->mutex);
  return impl_->count;
}

std::uint64_t allocator::failed_count() const noexcept {
  std::lock_guard lock(impl_->mutex);
  return impl_->failed;
}

std::size_t allocator::live_blocks() const noexcept {
  std::lock_guard lock(impl_->mutex);
  return impl_->blocks.size();
}

std::uint64_t allocator::live_bytes() const noexcept {
  std::lock_guard lock(impl_->mutex);
  return impl_->live_bytes;
}

std::vector<allocation_request> allocator::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

void allocator::clear_requests() noexcept {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

}  // namespace hostsim
