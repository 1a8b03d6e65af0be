// Where the tool finds morvanel.so: --module, else $EUROX_MODULE, else the
// module installed or built beside the tool (../lib/morvanel/ from the
// directory of the running executable, as /proc/self/exe names it; on
// Windows first the executable's own folder, as GetModuleFileNameW names
// it). Never
// the current directory: when the tool cannot tell where it is itself, it
// asks for --module or EUROX_MODULE. The benchmark programs find it the
// same way, so one variable chooses the module for both.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eurox {

// The directory of the running executable, or nothing (with the reason in
// `why_not`) when the system does not say where the executable is.
std::optional<std::filesystem::path> own_directory(std::string& why_not);

// The module's places beside a tool in `tool_directory`, in the order they
// are tried.
std::vector<std::string> modules_beside(const std::filesystem::path& tool_directory);

struct module_location {
  std::string path;     // empty when no module can be named
  std::string why_not;  // then: what to do instead
};

// `given` when set, else `from_environment` when not null or empty, else the
// first existing module beside a tool in `tool_directory` (the first
// candidate when none exists, so that the load error names it). Without a
// tool directory, no path: `why_not` asks for --module or EUROX_MODULE and
// says why (`unknown_why`).
module_location find_module(const std::optional<std::string>& given, const char* from_environment,
                            const std::optional<std::filesystem::path>& tool_directory,
                            const std::string& unknown_why = {});

// The same for this process: its EUROX_MODULE and its own directory.
module_location find_module(const std::optional<std::string>& given);

}  // namespace eurox
