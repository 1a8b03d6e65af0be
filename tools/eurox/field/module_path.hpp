// Where the tool finds morvanel.so: --module, else $EUROX_MODULE, else the
// module installed or built beside the tool (../lib/morvanel/ from the
// directory of the running executable). The benchmark programs find it the
// same way, so one variable chooses the module for both.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eurox {

// The module's places relative to the tool's own directory, in the order
// they are tried.
std::vector<std::string> modules_beside_tool();

// The path to load: `given` when set, else a non-empty EUROX_MODULE, else the
// first existing module beside the tool (the first candidate when none
// exists, so that the load error names it).
std::string find_module(const std::optional<std::string>& given);

}  // namespace eurox
