#include "input/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace eurox {

input_file::input_file(const std::string& name) {
  if (name == kStdinName) {
    fd_ = STDIN_FILENO;
    label_ = kStdinLabel;
  } else {
    do {
      fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
      throw std::system_error(errno, std::generic_category(), name);
    }
    owned_ = true;
    label_ = name;
  }
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    regular_size_ = static_cast<unsigned long long>(info.st_size);
  }
}

input_file::~input_file() {
  if (owned_) {
    ::close(fd_);
  }
}

}  // namespace eurox
