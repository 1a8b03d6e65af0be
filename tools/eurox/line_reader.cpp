#include "line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace eurox {

line_reader::line_reader(int fd, std::size_t block) : fd_(fd), buffer_(block) {}

std::size_t line_reader::fill() {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got >= 0) {
      end_ += static_cast<std::size_t>(got);
      bytes_read_ += static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category());
    }
  }
}

bool line_reader::next(std::string_view& lines) {
  // Move the unfinished line to the front, so the buffer only grows for a line
  // longer than the free space.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  std::size_t searched = end_;  // bytes known to hold no LF
  while (!at_end_) {
    if (end_ == buffer_.size()) {
      buffer_.resize(buffer_.size() * 2);
    }
    if (fill() == 0) {
      at_end_ = true;
      break;
    }
    // The last LF of the new bytes ends the run.
    const char* first = buffer_.data() + searched;
    const char* p = buffer_.data() + end_;
    while (p > first && p[-1] != '\n') {
      --p;
    }
    if (p > first) {
      start_ = static_cast<std::size_t>(p - buffer_.data());
      lines = std::string_view(buffer_.data(), start_);
      return true;
    }
    searched = end_;
  }
  if (end_ == 0) {
    return false;
  }
  // The input's last line, without a line end.
  lines = std::string_view(buffer_.data(), end_);
  start_ = end_;
  return true;
}

}  // namespace eurox
