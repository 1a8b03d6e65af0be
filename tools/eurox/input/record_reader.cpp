#include "input/record_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace eurox {

record_reader::record_reader(int fd, record_boundary& boundary, std::size_t block,
                             std::size_t start_bytes)
    : fd_(fd),
      boundary_(boundary),
      buffer_(std::max(block, start_bytes)),
      start_bytes_(start_bytes) {}

std::size_t record_reader::fill() {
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

std::string_view record_reader::start() const noexcept {
  return std::string_view(buffer_.data(), end_);
}

bool record_reader::next(record_run& run) {
  // Move the unfinished record to the front, so that the free space follows it.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    boundary_.drop(start_);
    start_ = 0;
  }
  if (!started_) {
    started_ = true;
    // The input's start, however it comes: a pipe may deliver a line and
    // pause before the rest.
    while (end_ < start_bytes_ && !at_end_) {
      at_end_ = fill() == 0;
    }
    if (end_ > 0) {
      if (const std::size_t whole = boundary_.whole_records({buffer_.data(), end_})) {
        start_ = whole;
        run = {std::string_view(buffer_.data(), whole), true};
        return true;
      }
    }
  }
  while (!at_end_) {
    if (end_ == buffer_.size()) {
      // A record longer than the block: hand out what it has so far.
      start_ = end_;
      run = {std::string_view(buffer_.data(), end_), false};
      return true;
    }
    if (fill() == 0) {
      at_end_ = true;
      break;
    }
    const std::size_t whole = boundary_.whole_records(std::string_view(buffer_.data(), end_));
    if (whole > 0) {
      start_ = whole;
      run = {std::string_view(buffer_.data(), start_), true};
      return true;
    }
  }
  if (end_ == 0) {
    return false;
  }
  // The input's last record, without its end.
  run = {std::string_view(buffer_.data(), end_), true};
  start_ = end_;
  return true;
}

}  // namespace eurox
