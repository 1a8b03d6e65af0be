// Replaces the global operator new and delete of the benchmark binary; the
// plug-in and the simulated host, loaded into it, allocate through them too.
#include "allocation_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace morvanel_bench {
namespace {

std::atomic<std::uint64_t> allocation_count{0};

void* counted_allocation(std::size_t size) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t allocations_so_far() noexcept {
  return allocation_count.load(std::memory_order_relaxed);
}

}  // namespace morvanel_bench

void* operator new(std::size_t size) {
  return morvanel_bench::counted_allocation(size);
}
void* operator new[](std::size_t size) {
  return morvanel_bench::counted_allocation(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
