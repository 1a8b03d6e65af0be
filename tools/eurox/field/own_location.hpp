// Where the running tool is, as the system records it, and where this
// system's layouts put the module beside it (own_location_posix.cpp,
// own_location_windows.cpp); field/module_path.cpp chooses among them.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace eurox {

// The running executable's file; `error` set when the system does not say.
std::filesystem::path own_executable(std::error_code& error);

// What own_executable asks, for a message that says why it had no answer.
const char* own_executable_source() noexcept;

// The module's places relative to the executable's folder that every layout
// of this system uses, in the order they are tried: the build tree's
// ../lib/morvanel/ everywhere, and on Windows first the tool's own folder.
std::vector<std::string> first_module_places();

}  // namespace eurox
