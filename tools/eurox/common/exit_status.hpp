// The tool's exit statuses, and what each means: the --help text is made from
// this table, and a test holds the README and the manual page to it.
#pragma once

#include <array>
#include <string_view>

namespace eurox {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitTrouble = 2;

struct exit_status_meaning {
  int status;
  std::string_view meaning;
};

inline constexpr std::array<exit_status_meaning, 3> kExitStatuses{{
    {kExitOk, "every field read or missing"},
    {kExitRefused, "at least one field refused, or a CSV quote never closed"},
    {kExitTrouble,
     "a usage error, a file or module that cannot be opened or loaded, an input refused "
     "as a whole (a header not found, UTF-32, binary), or memory run out"},
}};

}  // namespace eurox
