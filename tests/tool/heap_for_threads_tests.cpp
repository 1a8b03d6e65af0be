#include "common/heap_for_threads.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A block above the C library's own mapping threshold (128 KiB) and below
// the tool's comes from the heap once the tool has said so, not from a
// mapping of its own that a free would unmap.
TEST(HeapForThreads, KeepsLargeBuffersInTheHeap) {
#if defined(__GLIBC__)
  eurox::keep_large_buffers_in_heap();
  const std::size_t mapped_before = mallinfo2().hblks;
  const auto block = std::make_unique<char[]>(1024 * 1024);
  block[0] = 1;
  EXPECT_EQ(mallinfo2().hblks, mapped_before);
#else
  GTEST_SKIP() << "only the GNU C library is told where to keep large buffers";
#endif
}
