// The tool's exit statuses.
#pragma once

namespace eurox {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // a field was refused or could not be converted
inline constexpr int kExitTrouble = 2;  // usage, module, file or output error

}  // namespace eurox
