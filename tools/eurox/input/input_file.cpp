/*
 * Opens a named input or borrows standard input, notes its size if it is a regular file, and on
 * destruction closes just a descriptor it opened itself.
 */
#include "input/input_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/platform_io.hpp"

namespace eurox {

input_file::input_file(const std::string& name) {
  if (name == kStdinName) {
    fd_ = STDIN_FILENO;
    label_ = kStdinLabel;
  } else {
    fd_ = open_for_reading(name);
    if (fd_ < 0) {
      throw std::system_error(errno, std::generic_category(), name);
    }
    owned_ = true;
    label_ = name;
  }
  regular_size_ = regular_file_size(fd_);
}

input_file::~input_file() {
  if (owned_) {
    ::close(fd_);
  }
}

}  // namespace eurox
