// How much address space the process may still map under a limit on it
// (ulimit -v), one implementation per system: address_space_posix.cpp,
// address_space_windows.cpp.
#pragma once

#include <cstdint>
#include <optional>

namespace eurox {

// The bytes the limit leaves beyond what is mapped now (0 when all is);
// nullopt without a limit. Allocates nothing.
std::optional<std::uint64_t> address_space_left() noexcept;

}  // namespace eurox
