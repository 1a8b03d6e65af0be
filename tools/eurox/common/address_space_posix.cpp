#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "common/address_space.hpp"

namespace eurox {
namespace {

// The pages mapped now, the first count in /proc/self/statm; 0 where that
// cannot be read (the whole limit is then taken as left).
std::uint64_t mapped_bytes() noexcept {
  int fd = -1;
  do {
    fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return 0;
  }
  char text[128];
  ssize_t got = -1;
  do {
    got = ::read(fd, text, sizeof text);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  std::uint64_t pages = 0;
  if (got <= 0 || std::from_chars(text, text + got, pages).ec != std::errc()) {
    return 0;
  }
  const long page = ::sysconf(_SC_PAGESIZE);
  return pages * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

}  // namespace

std::optional<std::uint64_t> address_space_left() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  const std::uint64_t mapped = mapped_bytes();
  const auto most = static_cast<std::uint64_t>(limit.rlim_cur);
  return most > mapped ? most - mapped : 0;
}

}  // namespace eurox
