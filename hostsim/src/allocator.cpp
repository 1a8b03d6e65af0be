/*
 * Hands out heap blocks through a C-style allocator object and keeps a ledger of them, so that
 * tests can make requests fail, fill fresh blocks and count what is still live. A call through the
 * object reaches allocate_routine, which finds the owning impl and runs the same allocate that the
 * C++ method uses. The block map, live byte total, request list and failure plan are shared state
 * under the impl's mutex. The controls at the end read and change that same state.
 */
#include "hostsim/allocator.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "allocator_impl.hpp"
#include "hostsim/host_controls.hpp"
#include "inner_access.hpp"

namespace hostsim {
namespace {

// Beyond this a request fails as if memory had run out.
constexpr std::uint64_t kLargestBlock = std::uint64_t{1} << 30;

void* allocate_routine(void* object, std::uint64_t size, std::uint32_t flags) {
  layout::allocator_object_image image;
  std::memcpy(&image, object, sizeof image);
  // The owner pointer was stored by the constructor; the impl sits on the heap behind a
  // unique_ptr, so its address stays good while the allocator lives.
  return static_cast<allocator::impl*>(image.owner)->allocate(size, flags);
}

allocator::impl& state_of(allocator& a) noexcept {
  return detail::inner_access::of(a);
}

}  // namespace

// The block is the module's; the entry that keeps it is the host's own memory.
// When either cannot be had the module gets null, as for a planned failure.
void* allocator::impl::allocate(std::uint64_t size, std::uint32_t flags) noexcept {
  void* block = nullptr;
  bool short_of_memory = false;
  bool request_lost = false;
  {
    std::lock_guard lock(mutex);
    const bool planned_failure = plan.next_fails();
    // A request of exactly 1 << 30 bytes may pass, one byte more fails. Planned and oversized
    // failures skip the grant below and are not reported as a shortfall.
    if (!planned_failure && size <= kLargestBlock) {
      if (memory != nullptr && !memory->grant()) {
        short_of_memory = true;
      } else {
        // A zero-byte request still yields a block of its own.
        block = std::malloc(size == 0 ? 1 : size);
        try {
          if (block != nullptr) {
            blocks.emplace(block, size);
          }
        } catch (const std::bad_alloc&) {
          // Without a map entry the block could be neither released nor freed by the destructor,
          // so it goes back at once.
          std::free(block);
          block = nullptr;
        }
        short_of_memory = block == nullptr;
      }
    }
    if (block == nullptr) {
      ++failed;
    } else {
      if (fill) {
        // Uses the requested size: a zero-byte request has one real byte, which stays unfilled,
        // and adds 0 to live_bytes though it counts as a live block.
        std::memset(block, *fill, size);
      }
      live_bytes += size;
    }
    try {
      requests.push_back({size, flags, block});
    } catch (const std::bad_alloc&) {
      // Losing the log entry does not fail the allocation; the loss is only reported to the
      // recorder.
      request_lost = true;
    }
  }
  // From here on the mutex is released, so the memory and recorder objects are called without
  // holding it.
  if (short_of_memory && memory != nullptr) {
    memory->note_shortfall();
  }
  if (recorder != nullptr) {
    if (request_lost) {
      recorder->note_record_lost();
    }
    if (recorder->recording()) {
      try {
        recorder->record({-1,
                          -1,
                          name,
                          {},
                          {static_cast<std::int64_t>(size), flags},
                          reinterpret_cast<std::uintptr_t>(block)});
      } catch (const std::bad_alloc&) {
        recorder->note_record_lost();
      }
    }
  }
  return block;
}

allocator::allocator(std::string name) : impl_(std::make_unique<impl>()) {
  impl_->object.allocate = &allocate_routine;
  impl_->object.owner = impl_.get();
  impl_->name = std::move(name);
}

// Frees blocks still live without taking the lock, so no other thread may be using the allocator
// by now.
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

// Looks the address up before freeing, so null, a foreign pointer or a block already released
// gives false and changes nothing.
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

// Also empties the request list, but leaves the failure plan and the failed count as they were.
std::size_t allocator::release_all() noexcept {
  std::lock_guard lock(impl_->mutex);
  const std::size_t freed = impl_->blocks.size();
  for (auto& [block, size] : impl_->blocks) {
    std::free(block);
  }
  impl_->blocks.clear();
  impl_->live_bytes = 0;
  impl_->requests.clear();
  return freed;
}

void allocator_controls::fail_nth(std::uint64_t n) noexcept {
  state_of(*allocator_).fail_nth(n);
}

void allocator_controls::fail_from(std::uint64_t n) noexcept {
  allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  a.plan.fail_from(n);
}

void allocator_controls::clear_failure_plan() noexcept {
  allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  a.plan.clear();
}

void allocator_controls::set_fill(std::optional<std::uint8_t> pattern) noexcept {
  state_of(*allocator_).set_fill(pattern);
}

// The count comes from the plan, not the request list, so clear_requests does not reset it.
std::uint64_t allocator_controls::allocation_count() const noexcept {
  const allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  return a.plan.count();
}

std::uint64_t allocator_controls::failed_count() const noexcept {
  const allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  return a.failed;
}

std::size_t allocator_controls::live_blocks() const noexcept {
  const allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  return a.blocks.size();
}

std::uint64_t allocator_controls::live_bytes() const noexcept {
  const allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  return a.live_bytes;
}

// Returns a copy made under the lock, which later allocations cannot alter; making it may throw
// std::bad_alloc.
std::vector<allocation_request> allocator_controls::requests() const {
  const allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  return a.requests;
}

void allocator_controls::clear_requests() noexcept {
  allocator::impl& a = state_of(*allocator_);
  std::lock_guard lock(a.mutex);
  a.requests.clear();
}

}  // namespace hostsim
