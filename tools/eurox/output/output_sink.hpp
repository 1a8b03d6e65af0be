// Standard output through one large buffer: callers append text to
// buffer() and call written() after each piece; the bytes go out in 64 KiB
// writes or more, never a line at a time, unless the output is a terminal.
//
// The bytes go out as they are, or, for the CSV mode's output of UTF-16
// input, as UTF-16: the callers write UTF-8 and the sink converts it on the
// way out, a piece of the buffer at a time into room of its own, so that the
// conversion is the last stage and nothing before it knows of UTF-16. Every
// write goes through write_all (common/fd_write).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf16_codec.hpp"

namespace eurox {

class output_sink {
 public:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  explicit output_sink(int fd);
  ~output_sink();
  output_sink(const output_sink&) = delete;
  output_sink& operator=(const output_sink&) = delete;

  std::string& buffer() noexcept { return buffer_; }
  // Writes out the buffer when it is full enough, or at once on a terminal.
  void written();
  // Writes out the buffer, converted when it is to be UTF-16. Allocates
  // nothing, so that what was read can still go out when memory has run out.
  void flush() noexcept;
  // From here on the buffer holds UTF-8 to be written as UTF-16 in `order`;
  // nullopt: bytes written as they are (the start). Writes out what the
  // buffer holds first. UTF-8 that is not valid is not written: the sink
  // fails with EILSEQ.
  void write_as(std::optional<utf16_order> order);
  // False once a write has failed; the error number is kept.
  bool ok() const noexcept { return error_ == 0; }
  int error() const noexcept { return error_; }

 private:
  int fd_;
  bool interactive_;
  int error_ = 0;
  std::string buffer_;
  std::optional<utf16_order> utf16_;
  // A piece of the buffer in UTF-16; its room is had before it is needed.
  std::string converted_;
};

}  // namespace eurox
