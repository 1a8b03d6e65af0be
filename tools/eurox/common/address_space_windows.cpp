#include "common/address_space.hpp"

namespace eurox {

// Windows puts no limit on a process' address space as such; a job's limits
// are on committed memory, which a reserved stack or heap does not take.
std::optional<std::uint64_t> address_space_left() noexcept {
  return std::nullopt;
}

}  // namespace eurox
