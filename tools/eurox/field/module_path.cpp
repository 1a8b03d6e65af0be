/*
 * Turns a caller's choice, an environment value and the tool's own directory into one module path.
 * The one-argument find_module gathers the last two from the process and hands them to the longer
 * one, which asks the system only whether a candidate exists. Candidates are the entries of
 * relative_places() joined to the tool's directory by modules_beside(). Why own_directory() failed
 * travels along as text and shows only when nothing earlier settled the path.
 */
#include "field/module_path.hpp"

#include <cstdlib>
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
  // "lib" is listed already, and an absolute libdir cannot be put after "../". With "lib64" the
  // list gains ../lib64/morvanel/morvanel.so, tried last.
  if (!libdir.empty() && libdir != "lib" && libdir.front() != '/') {
    places.push_back("../" + libdir + "/morvanel/morvanel.so");
  }
  return places;
}

}  // namespace

std::optional<std::filesystem::path> own_directory(std::string& why_not) {
  std::error_code error;
  const std::filesystem::path self = own_executable(error);
  if (error) {
    why_not = std::string(own_executable_source()) + ": " + error.message();
    return std::nullopt;
  }
  return self.parent_path();
}

std::vector<std::string> modules_beside(const std::filesystem::path& tool_directory) {
  std::vector<std::string> candidates;
  for (const std::string& place : relative_places()) {
    // Normalised as text, without resolving links: /opt/x/bin gives
    // /opt/x/lib/morvanel/morvanel.so.
    candidates.push_back((tool_directory / place).lexically_normal().string());
  }
  return candidates;
}

module_location find_module(const std::optional<std::string>& given, const char* from_environment,
                            const std::optional<std::filesystem::path>& tool_directory,
                            const std::string& unknown_why) {
  if (given) {
    return {*given, {}};
  }
  if (from_environment != nullptr && *from_environment != '\0') {
    return {from_environment, {}};
  }
  if (!tool_directory) {
    std::string why = "cannot tell where the tool itself is";
    if (!unknown_why.empty()) {
      why.append(" (").append(unknown_why).append(")");
    }
    return {{},
            why + ", so not where its module is: give it with --module PATH or in EUROX_MODULE"};
  }
  const std::vector<std::string> candidates = modules_beside(*tool_directory);
  for (const std::string& candidate : candidates) {
    if (file_exists(candidate)) {
      return {candidate, {}};
    }
  }
  // front() needs a candidate, which first_module_places() supplies on each system.
  return {candidates.front(), {}};
}

module_location find_module(const std::optional<std::string>& given) {
  if (given) {
    return {*given, {}};
  }
  std::string why_not;
  const std::optional<std::filesystem::path> directory = own_directory(why_not);
  return find_module(given, std::getenv("EUROX_MODULE"), directory, why_not);
}

}  // namespace eurox
