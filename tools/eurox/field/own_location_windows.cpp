#include "field/own_location.hpp"

#include <windows.h>

namespace eurox {

std::filesystem::path own_executable(std::error_code& error) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) {
      error.assign(static_cast<int>(GetLastError()), std::system_category());
      return {};
    }
    // A name that fills the room may have been cut short.
    if (length < name.size()) {
      name.resize(length);
      error.clear();
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);
  }
}

const char* own_executable_source() noexcept {
  return "GetModuleFileNameW";
}

// The release's folder holds eurox.exe and morvanel.dll side by side; the
// build tree has bin\ and lib\morvanel\ as on Linux.
std::vector<std::string> first_module_places() {
  return {"morvanel.dll", "../lib/morvanel/morvanel.dll"};
}

}  // namespace eurox
