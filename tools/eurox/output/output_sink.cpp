#include "output/output_sink.hpp"

#include <unistd.h>

#include <cerrno>

#include "common/platform_io.hpp"

namespace eurox {

output_sink::output_sink(int fd) : fd_(fd), interactive_(is_terminal(fd)) {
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

void output_sink::flush() {
  std::string_view rest = buffer_;
  if (utf16_ && error_ == 0) {
    converted_.clear();
    if (append_utf16(buffer_, *utf16_, converted_) != buffer_.size()) {
      error_ = EILSEQ;
    }
    rest = converted_;
  }
  while (!rest.empty() && error_ == 0) {
    const ssize_t done = ::write(fd_, rest.data(), rest.size());
    if (done < 0) {
      if (errno != EINTR) {
        error_ = errno;
      }
      continue;
    }
    rest.remove_prefix(static_cast<std::size_t>(done));
  }
  buffer_.clear();
}

void output_sink::write_as(std::optional<utf16_order> order) {
  if (order != utf16_) {
    flush();
    utf16_ = order;
  }
}

}  // namespace eurox
