/*
 * Opens a named input or borrows standard input, and keeps its descriptor, label and size; only a
 * descriptor opened here is closed again.
 */
#include "input/input_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/platform_io.hpp"
#include "common/visible_text.hpp"

namespace eurox {

std::string input_label(std::string_view name) {
  if (name == kStdinName) {
    return std::string(kStdinLabel);
  }
  return visible_name(name);
}

input_file::input_file(const std::string& name) {
  if (name == kStdinName) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = open_for_reading(name);
    if (fd_ < 0) {
      // Saved before input_label runs, since building the label may overwrite errno.
      const int error = errno;
      throw std::system_error(error, std::generic_category(), input_label(name));
    }
    owned_ = true;
  }
  label_ = input_label(name);
  regular_size_ = regular_file_size(fd_);
}

input_file::~input_file() {
  if (owned_) {
    ::close(fd_);
  }
}

}  // namespace eurox
