// Standard output through one large buffer: callers append text to
// buffer() and call written() after each piece; the bytes go out in 64 KiB
// writes or more, never a line at a time, unless the output is a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
  void flush() noexcept;
  // False once a write has failed; the error number is kept.
  bool ok() const noexcept { return error_ == 0; }
  int error() const noexcept { return error_; }

 private:
  int fd_;
  bool interactive_;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace eurox
