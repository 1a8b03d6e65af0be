/*
 * Picks the module path at run time; an empty variable counts as unset.
 */
#include "module_path.hpp"

#include <cstdlib>

namespace morvanel_bench {

std::string module_path() {
  if (const char* path = std::getenv("MORVANEL_MODULE"); path != nullptr && *path != '\0') {
    return path;
  }
  return MORVANEL_MODULE_PATH;
}

}  // namespace morvanel_bench
