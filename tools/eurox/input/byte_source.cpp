/*
 * Serves a descriptor's bytes in order: read_ahead() stores bytes in ahead_, and read() empties
 * that store before it turns to the descriptor again.
 */
#include "input/byte_source.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/platform_io.hpp"

namespace eurox {
namespace {

// A look ahead is for the first few bytes: one short read.
constexpr std::size_t kAheadBytes = 512;

}  // namespace

std::size_t fd_source::read_fd(char* into, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, capacity);
    if (got >= 0) {
      bytes_read_ += static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
    // A signal that interrupts the call is no failure: the read is tried again.
    if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category());
    }
  }
}

bool fd_source::read_ahead() {
  char bytes[kAheadBytes];
  const std::size_t got = read_fd(bytes, kAheadBytes);
  ahead_.append(bytes, got);
  return got > 0;
}

bool fd_source::ready() const noexcept {
  return !ahead_.empty() || input_ready(fd_);
}

std::size_t fd_source::read(char* into, std::size_t capacity) {
  // The descriptor is not read in this call, so a count below capacity does not mean the end.
  if (!ahead_.empty()) {
    return ahead_.take(into, capacity);
  }
  return read_fd(into, capacity);
}

}  // namespace eurox
