#include "common/thread_stack.hpp"

// Any header of the C library says which one it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <pthread.h>
#endif

namespace eurox {
namespace {

// What a thread gets where the default cannot be learnt.
constexpr std::size_t kUsualStack = 8 * 1024 * 1024;

}  // namespace

std::size_t thread_stack_bytes() noexcept {
#if defined(__GLIBC__)
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) {
    return kUsualStack;
  }
  std::size_t bytes = 0;
  const int got = pthread_attr_getstacksize(&attributes, &bytes);
  pthread_attr_destroy(&attributes);
  return got == 0 && bytes > 0 ? bytes : kUsualStack;
#else
  return kUsualStack;
#endif
}

void limit_thread_stacks(std::size_t bytes) noexcept {
#if defined(__GLIBC__)
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) != 0) {
    return;
  }
  std::size_t now = 0;
  if (pthread_attr_getstacksize(&attributes, &now) == 0 && (now == 0 || now > bytes)) {
    (void)pthread_attr_setstacksize(&attributes, bytes);
    (void)pthread_setattr_default_np(&attributes);
  }
  pthread_attr_destroy(&attributes);
#else
  (void)bytes;
#endif
}

}  // namespace eurox
