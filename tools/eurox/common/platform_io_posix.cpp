/*
 * Answers each question with a system call or two on the name or descriptor, keeping no state but
 * the argument pointers.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/platform_io.hpp"

namespace eurox {

program_start::program_start(int argc, char** argv) : pointers_(argv, argv + argc) {
  // argc() takes this null off its count: two arguments make three pointers.
  pointers_.push_back(nullptr);
}

program_start::~program_start() = default;

int open_for_reading(const std::string& name) noexcept {
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool file_exists(const std::string& name) noexcept {
  return ::access(name.c_str(), F_OK) == 0;
}

unsigned long long regular_file_size(int fd) noexcept {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    return static_cast<unsigned long long>(info.st_size);
  }
  // An empty regular file gives 0 too; is_regular_file tells the two apart.
  return 0;
}

bool is_regular_file(int fd) noexcept {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

long long file_offset(int fd) noexcept {
  return static_cast<long long>(::lseek(fd, 0, SEEK_CUR));
}

bool cut_file(int fd, unsigned long long size) noexcept {
  const auto length = static_cast<off_t>(size);
  int cut = -1;
  do {
    cut = ::ftruncate(fd, length);
  } while (cut != 0 && errno == EINTR);
  // ftruncate leaves the offset alone: at offset 100 after a cut to 40, the next write would leave
  // 60 zero bytes before it.
  return cut == 0 && ::lseek(fd, length, SEEK_SET) == length;
}

bool is_terminal(int fd) noexcept {
  return ::isatty(fd) == 1;
}

bool takes_terminal_controls(int fd) noexcept {
  return is_terminal(fd);
}

bool input_ready(int fd) noexcept {
  pollfd watched{fd, POLLIN, 0};
  // Timeout 0 returns at once. An end of input or a failed poll (-1) counts as ready too.
  return ::poll(&watched, 1, 0) != 0;
}

}  // namespace eurox
