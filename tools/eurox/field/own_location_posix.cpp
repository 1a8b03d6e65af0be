/*
 * Finds the executable through Linux's /proc/self/exe link; a failed read sets `error` and yields
 * an empty path.
 */
#include "field/own_location.hpp"

namespace eurox {

std::filesystem::path own_executable(std::error_code& error) {
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

const char* own_executable_source() noexcept {
  return "/proc/self/exe";
}

std::vector<std::string> first_module_places() {
  return {"../lib/morvanel/morvanel.so"};
}

}  // namespace eurox
