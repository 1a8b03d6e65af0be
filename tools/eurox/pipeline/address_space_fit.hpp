// A run sized to a limit on its address space (ulimit -v). Each thread
// reserves address space for its stack (8 MiB by default) and, with the GNU
// C library, for a heap of its own (64 MiB, 128 MiB while it is placed),
// far more than it uses: thirteen readers reserve some 850 MB and use 35
// MB. Under a limit, the stacks are made small, the threads share as many
// heaps as fit, and as many readers start as the rest leaves room for, so
// that a limit that one thread can read under is one that all can.
#pragma once

namespace eurox {

// The jobs to read with: `jobs`, or fewer (down to 1) when what they are
// estimated to reserve would take more than half of what the limit leaves;
// the stacks and heaps of the threads started from now on are sized to the
// limit. Without a limit, `jobs`, and nothing is changed. Before any thread
// starts.
unsigned fit_jobs_to_address_space(unsigned jobs) noexcept;

}  // namespace eurox
