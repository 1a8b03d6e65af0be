// How the C library keeps the tool's large buffers when many threads run.
#pragma once

namespace eurox {

// Buffers of a read block and more (chunks, their output, the hosts'
// registry pages) come from the C library's heaps from here on, and freed
// memory stays there for the next, rather than each being mapped and
// unmapped on its own: with many threads, every unmapping stops them all to
// flush their address caches, and every fresh mapping faults its pages in
// again. Peak memory is the same; it is only given back at the end. Nothing
// where the C library has no such setting.
void keep_large_buffers_in_heap() noexcept;

}  // namespace eurox
