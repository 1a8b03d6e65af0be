// Counts the program's calls of the global operator new, so a benchmark can
// show that a path allocates nothing. Every thread counts into one total.
#pragma once

#include <cstdint>

namespace morvanel_bench {

std::uint64_t allocations_so_far() noexcept;

}  // namespace morvanel_bench
