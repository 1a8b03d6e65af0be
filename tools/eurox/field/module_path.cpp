#include "field/module_path.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/platform_io.hpp"
#include "field/own_location.hpp"

namespace eurox {
namespace {

// The install rule puts the module in <libdir>/morvanel, where libdir may be a
// multiarch or lib64 directory; the build tree always uses lib/.
std::vector<std::string> relative_places() {
  std::vector<std::string> places = first_module_places();
  const std::string libdir = EUROX_INSTALL_LIBDIR;
  if (!libdir.empty() && libdir != "lib" && libdir.front() != '/') {
    places.push_back("../" + libdir + "/morvanel/morvanel.so");
  }
  return places;
}

std::filesystem::path tool_directory() {
  std::error_code error;
  const std::filesystem::path self = own_executable(error);
  if (error) {
    return std::filesystem::current_path(error);
  }
  return self.parent_path();
}

}  // namespace

std::vector<std::string> modules_beside_tool() {
  const std::filesystem::path directory = tool_directory();
  std::vector<std::string> candidates;
  for (const std::string& place : relative_places()) {
    candidates.push_back((directory / place).lexically_normal().string());
  }
  return candidates;
}

std::string find_module(const std::optional<std::string>& given) {
  if (given) {
    return *given;
  }
  if (const char* from_environment = std::getenv("EUROX_MODULE");
      from_environment != nullptr && *from_environment != '\0') {
    return from_environment;
  }
  const std::vector<std::string> candidates = modules_beside_tool();
  for (const std::string& candidate : candidates) {
    if (file_exists(candidate)) {
      return candidate;
    }
  }
  return candidates.front();
}

}  // namespace eurox
