// A host of its own for a reading thread. The module keeps its host context
// in one process-wide variable and marks its use of every service in that
// host's use marks, a store into the same cache line on every field: threads
// that share one host wait on that line. A second load of the same library
// file yields the same code and variables, so each thread loads a copy of its
// own into a host of its own.
//
// The copy is a file without a name: an anonymous memory file
// (memfd_create), sealed against change once written, or, where there is
// none, an unnamed file in the temporary folder (O_TMPFILE with O_EXCL, which
// can never be linked into it). It is loaded through /proc/self/fd/N, a path
// only this process can open; the descriptor stays open while the copy is
// loaded, as the loader knows libraries by their names. No other process can
// put a library of its own in the copy's place, and nothing is left on disk
// however the run ends, even by SIGKILL.
#pragma once

#include <memory>
#include <string>

#include "field/module_session.hpp"

namespace eurox {

// Whether the copies go with the process, loaded or not: the unnamed files
// do. The Windows copies are files in a folder of the run's own, which can be
// removed only once every copy in it is unloaded.
#if defined(_WIN32)
inline constexpr bool kCopiesGoWithTheProcess = false;
#else
inline constexpr bool kCopiesGoWithTheProcess = true;
#endif

// The module at `module_path`, copied and loaded into a new host set up as
// `settings` say. Null when no copy can be made or loaded (no anonymous or
// unnamed file, no /proc, no host slot left), with the reason in `why_not`.
// Throws std::bad_alloc when memory runs out.
std::unique_ptr<module_session> load_private_copy(const std::string& module_path,
                                                  const host_settings& settings,
                                                  const failure_handler& on_failure,
                                                  std::string& why_not);

}  // namespace eurox
