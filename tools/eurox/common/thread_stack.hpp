// The stacks of the threads the tool starts (std::thread, with the C
// library's default attributes).
#pragma once

#include <cstddef>

namespace eurox {

// The address space the stack of a thread started from now on reserves.
std::size_t thread_stack_bytes() noexcept;

// Threads started from now on get stacks of at most `bytes`: by default each
// reserves as much as the main thread may grow to (ulimit -s, mostly 8 MiB),
// which a limit on the address space cannot afford for many threads. Nothing
// where the C library has no such setting.
void limit_thread_stacks(std::size_t bytes) noexcept;

}  // namespace eurox
