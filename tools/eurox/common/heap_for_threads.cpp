#include "common/heap_for_threads.hpp"

// Any header of the C library says which one it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eurox {

void keep_large_buffers_in_heap() noexcept {
#if defined(__GLIBC__)
  // Above every buffer the tool keeps (a block, a chunk's output, a 512 KiB
  // registry page); the heaps give back what lies above 64 MiB free.
  constexpr int kMappedFrom = 4 * 1024 * 1024;
  constexpr int kTrimmedFrom = 64 * 1024 * 1024;
  (void)mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  (void)mallopt(M_TRIM_THRESHOLD, kTrimmedFrom);
#endif
}

std::uint64_t thread_heap_bytes() noexcept {
#if defined(__GLIBC__)
  // Twice the largest mapping threshold the library allows: 64 MiB with
  // 8-byte longs, 1 MiB with 4-byte ones.
  return sizeof(long) >= 8 ? 2 * 4 * 1024 * 1024 * std::uint64_t{sizeof(long)} : 2 * 512 * 1024;
#else
  return 0;
#endif
}

void limit_thread_heaps(unsigned heaps) noexcept {
#if defined(__GLIBC__)
  (void)mallopt(M_ARENA_MAX, heaps < 1 ? 1 : static_cast<int>(heaps));
#else
  (void)heaps;
#endif
}

}  // namespace eurox
