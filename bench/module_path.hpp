// Where the benchmarks find the plug-in.
#pragma once

#include <string>

namespace morvanel_bench {

// MORVANEL_MODULE in the environment, or the morvanel.so of this build.
std::string module_path();

}  // namespace morvanel_bench
