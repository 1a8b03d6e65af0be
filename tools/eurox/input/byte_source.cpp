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
    if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category());
    }
  }
}

bool fd_source::read_ahead() {
  const std::size_t had = ahead_.size();
  ahead_.resize(had + kAheadBytes);
  const std::size_t got = read_fd(ahead_.data() + had, kAheadBytes);
  ahead_.resize(had + got);
  return got > 0;
}

bool fd_source::ready() const noexcept {
  if (ahead_from_ < ahead_.size()) {
    return true;
  }
  return input_ready(fd_);
}

std::size_t fd_source::read(char* into, std::size_t capacity) {
  if (ahead_from_ < ahead_.size()) {
    const std::size_t n = std::min(capacity, ahead_.size() - ahead_from_);
    std::memcpy(into, ahead_.data() + ahead_from_, n);
    ahead_from_ += n;
    if (ahead_from_ == ahead_.size()) {
      ahead_.clear();
      ahead_from_ = 0;
    }
    return n;
  }
  return read_fd(into, capacity);
}

}  // namespace eurox
