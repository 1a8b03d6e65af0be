// A host of its own for a reading thread. The module keeps its host context
// in one process-wide variable and marks its use of every service in that
// host's use marks, a store into the same cache line on every field: threads
// that share one host wait on that line. A second load of the same library
// file yields the same code and variables, so each thread loads its own copy
// of the file, made in the temporary folder and removed once loaded, into a
// host of its own.
#pragma once

#include <memory>
#include <string>

#include "field/module_session.hpp"

namespace eurox {

// The module at `module_path`, copied and loaded into a new host set up as
// `settings` say. Null when the copy cannot be made or loaded (no room, no
// host slot left), with the reason in `why_not`.
std::unique_ptr<module_session> load_private_copy(const std::string& module_path,
                                                  const host_settings& settings,
                                                  const failure_handler& on_failure,
                                                  std::string& why_not) noexcept;

}  // namespace eurox
