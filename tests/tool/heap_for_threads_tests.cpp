#include "common/heap_for_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

#if defined(__GLIBC__) && !defined(MORVANEL_SANITIZED)
namespace {

// The heaps the C library keeps, as malloc_info lists them.
int heaps_now() {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* info = open_memstream(&text, &size);
  malloc_info(0, info);
  std::fclose(info);
  const std::string listed(text, size);
  std::free(text);
  int heaps = 0;
  for (std::size_t at = listed.find("<heap nr="); at != std::string::npos;
       at = listed.find("<heap nr=", at + 1)) {
    ++heaps;
  }
  return heaps;
}

}  // namespace
#endif

// Threads that allocate side by side once the heaps are limited to those
// there are share them; without the limit each would get one of its own.
TEST(HeapForThreads, ThreadsShareTheHeapsTheyAreLimitedTo) {
#if defined(MORVANEL_SANITIZED)
  GTEST_SKIP() << "the sanitizers' allocator serves every allocation, not the C library's heaps";
#elif defined(__GLIBC__)
  const int before = heaps_now();
  ASSERT_GE(before, 1);
  eurox::limit_thread_heaps(static_cast<unsigned>(before));
  EXPECT_GE(eurox::thread_heap_bytes(), 1024u * 1024u);
  constexpr int kThreads = 4;
  std::atomic<int> holding{0};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&holding] {
      const auto block = std::make_unique<char[]>(1000);
      block[0] = 1;
      ++holding;
      while (holding.load() < kThreads) {
        std::this_thread::yield();
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(heaps_now(), before);
#else
  GTEST_SKIP() << "only the GNU C library is told how many heaps to keep";
#endif
}
