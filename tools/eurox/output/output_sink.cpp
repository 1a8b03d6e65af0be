#include "output/output_sink.hpp"

#include <unistd.h>

#include "common/fd_write.hpp"

namespace eurox {

output_sink::output_sink(int fd) : fd_(fd), interactive_(::isatty(fd) == 1) {
  buffer_.reserve(2 * kFlushSize);
}

output_sink::~output_sink() {
  flush();
}

void output_sink::written() {
  if (interactive_ || buffer_.size() >= kFlushSize) {
    flush();
  }
}

void output_sink::flush() noexcept {
  if (error_ == 0) {
    error_ = write_all(fd_, buffer_);
  }
  buffer_.clear();
}

}  // namespace eurox
