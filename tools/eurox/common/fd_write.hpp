// Writing bytes to a file descriptor whole: the one loop in the tool that
// goes on after a short write and after a signal (EINTR).
#pragma once

#include <string_view>

namespace eurox {

// Writes all of `bytes` to `fd`. Returns 0, or the errno of the write that
// failed (the bytes before it are written).
int write_all(int fd, std::string_view bytes) noexcept;

}  // namespace eurox
