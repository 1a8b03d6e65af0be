// How the C library keeps the tool's memory when many threads run: large
// buffers in its heaps, and how many heaps there are.
#pragma once

#include <cstdint>

namespace eurox {

// Buffers of a read block and more (chunks, their output, the hosts'
// registry pages) come from the C library's heaps from here on, and freed
// memory stays there for the next, rather than each being mapped and
// unmapped on its own: with many threads, every unmapping stops them all to
// flush their address caches, and every fresh mapping faults its pages in
// again. Peak memory is the same; it is only given back at the end. Nothing
// where the C library has no such setting.
void keep_large_buffers_in_heap() noexcept;

// The address space a heap of its own takes when the C library makes one
// for a thread (the GNU C library, for threads beyond the first, until
// there are eight per core): reserved whole, and twice that while it is
// being placed. 0 where there are no such heaps.
std::uint64_t thread_heap_bytes() noexcept;

// At most `heaps` heaps from here on, the main one among them: the threads
// beyond share them. Before the threads start. Nothing where the C library
// has no such setting.
void limit_thread_heaps(unsigned heaps) noexcept;

}  // namespace eurox
