#include "input/record_reader.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace eurox {

record_reader::record_reader(byte_source& source, record_boundary& boundary, std::size_t block,
                             std::size_t start_bytes)
    : source_(source),
      boundary_(boundary),
      buffer_(std::max(block, start_bytes)),
      start_bytes_(start_bytes) {}

std::size_t record_reader::fill() {
  const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
  end_ += got;
  bytes_read_ += got;
  return got;
}

std::string_view record_reader::start() const noexcept {
  return std::string_view(buffer_.data(), end_);
}

bool record_reader::whole_records_before_failure(record_run& run) {
  at_end_ = true;
  const std::size_t whole =
      boundary_.whole_records_before_failure(std::string_view(buffer_.data(), end_));
  if (whole == 0) {
    throw;
  }
  failure_ = std::current_exception();
  start_ = whole;
  end_ = whole;
  run = {std::string_view(buffer_.data(), whole), true};
  return true;
}

void record_reader::trade_buffer(std::vector<char>& other) {
  if (other.size() < buffer_.size()) {
    other.resize(buffer_.size());
  }
  const std::size_t unfinished = end_ - start_;
  std::memcpy(other.data(), buffer_.data() + start_, unfinished);
  buffer_.swap(other);
  boundary_.drop(start_);
  start_ = 0;
  end_ = unfinished;
}

bool record_reader::next(record_run& run) {
  // Move the unfinished record to the front, so that the free space follows it.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    boundary_.drop(start_);
    start_ = 0;
  }
  if (failure_) {
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  if (!started_) {
    started_ = true;
    // The input's start, however it comes: a pipe may deliver a line and
    // pause before the rest.
    while (end_ < start_bytes_ && !at_end_) {
      try {
        at_end_ = fill() == 0;
      } catch (...) {
        return whole_records_before_failure(run);
      }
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
      in_pieces_ = true;
      return true;
    }
    std::size_t got = 0;
    try {
      got = fill();
    } catch (...) {
      // The whole records read before the failure go out first.
      return whole_records_before_failure(run);
    }
    if (got == 0) {
      at_end_ = true;
      break;
    }
    const std::size_t whole = boundary_.whole_records(std::string_view(buffer_.data(), end_));
    if (whole > 0) {
      start_ = whole;
      run = {std::string_view(buffer_.data(), start_), true};
      in_pieces_ = false;
      return true;
    }
  }
  if (end_ == 0 && !in_pieces_) {
    return false;
  }
  // The input's last record, without its end; empty when the input ended
  // right after a full piece of it, which still has to be told it was the last.
  run = {std::string_view(buffer_.data(), end_), true};
  start_ = end_;
  in_pieces_ = false;
  return true;
}

}  // namespace eurox
