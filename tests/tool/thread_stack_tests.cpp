#include "common/thread_stack.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <pthread.h>
#endif

// A std::thread started after the limit has a stack of at most that much:
// it takes the C library's default attributes, which the limit sets.
TEST(ThreadStack, ThreadsStartedAfterTheLimitGetSmallStacks) {
#if defined(__GLIBC__)
  constexpr std::size_t kLimit = 1024 * 1024;
  eurox::limit_thread_stacks(kLimit);
  EXPECT_EQ(eurox::thread_stack_bytes(), kLimit);
  std::size_t stack = 0;
  std::thread([&stack] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }).join();
  EXPECT_GT(stack, 0u);
  EXPECT_LE(stack, kLimit);
#else
  GTEST_SKIP() << "only the GNU C library is told the stacks of the threads to come";
#endif
}
