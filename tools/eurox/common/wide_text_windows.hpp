// UTF-8, the tool's text, to and from the UTF-16 of the Windows API, for
// file names, the command line and the environment. What is no valid UTF-8
// or UTF-16 comes out as U+FFFD, as the system converts it.
#pragma once

#include <string>
#include <string_view>

namespace eurox {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace eurox
