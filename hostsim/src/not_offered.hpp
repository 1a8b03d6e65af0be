// The routines that stand in the slots a host leaves empty
// (not_offered_routines.cpp), and where they record a call.
#pragma once

#include "hostsim/services.hpp"

namespace hostsim {

// The routine for (table, slot) of the host at `host_index`; a table the host
// does not offer (or -1) gives that of every such table.
not_offered_fn not_offered_routine(int host_index, int table, int slot) noexcept;

// Records a call into one of them as misuse of the host at `host_index`, when
// there is one (host_pool.cpp).
void note_misuse_at(int host_index, int table, int slot) noexcept;

}  // namespace hostsim
