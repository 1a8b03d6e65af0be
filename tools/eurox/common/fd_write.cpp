/*
 * Offers the descriptor all that is left and drops from the front what each write took, until
 * nothing is left.
 */
#include "common/fd_write.hpp"

#include <unistd.h>

#include <cerrno>

namespace eurox {

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace eurox
