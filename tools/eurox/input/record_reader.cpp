#include "input/record_reader.hpp"

#include <cstring>
#include <utility>

namespace eurox {

record_reader::record_reader(byte_source& source, record_boundary& boundary, std::size_t block)
    : source_(source), boundary_(boundary), buffer_(block) {}

std::size_t record_reader::fill() {
  const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
  end_ += got;
  bytes_read_ += got;
  return got;
}

bool record_reader::next(std::string_view& records) {
  // Move the unfinished record to the front, so the buffer only grows for a
  // record longer than the free space.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    boundary_.drop(start_);
    start_ = 0;
  }
  if (failure_) {
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  while (!at_end_) {
    if (end_ == buffer_.size()) {
      buffer_.resize(buffer_.size() * 2);
    }
    std::size_t got = 0;
    try {
      got = fill();
    } catch (...) {
      // The whole records read before the failure go out first.
      at_end_ = true;
      const std::size_t whole =
          boundary_.whole_records_before_failure(std::string_view(buffer_.data(), end_));
      if (whole == 0) {
        throw;
      }
      failure_ = std::current_exception();
      start_ = whole;
      end_ = whole;
      records = std::string_view(buffer_.data(), start_);
      return true;
    }
    if (got == 0) {
      at_end_ = true;
      break;
    }
    const std::size_t whole = boundary_.whole_records(std::string_view(buffer_.data(), end_));
    if (whole > 0) {
      start_ = whole;
      records = std::string_view(buffer_.data(), start_);
      return true;
    }
  }
  if (end_ == 0) {
    return false;
  }
  // The input's last record, without its end.
  records = std::string_view(buffer_.data(), end_);
  start_ = end_;
  return true;
}

}  // namespace eurox
