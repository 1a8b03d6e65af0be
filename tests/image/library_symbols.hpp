// The names a built library exports and imports, read as the system's loader
// sees them: the dynamic symbol table of the .so, the directories of the DLL.
#pragma once

#include <string>
#include <vector>

namespace morvanel_test {

// In table order; throws std::runtime_error when the library cannot be read.
std::vector<std::string> exported_names(const std::string& path);

// Strong references only, without version suffixes. Linux only: a DLL's C
// runtime start-up code imports for itself, so the list says little there.
std::vector<std::string> imported_names(const std::string& path);

}  // namespace morvanel_test
