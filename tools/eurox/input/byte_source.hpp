// Where the record reader's bytes come from: a file descriptor's bytes as
// they are (fd_source), or converted on the way (utf16_source).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/read_ahead_bytes.hpp"

namespace eurox {

class byte_source {
 public:
  virtual ~byte_source() = default;
  // Puts up to `capacity` (at least 1) bytes at `into` and returns their
  // number, 0 only at the end of the input; may wait for input. Throws
  // std::system_error when reading fails, input_error when the input turns
  // out to be no text the tool can read.
  virtual std::size_t read(char* into, std::size_t capacity) = 0;
};

// The bytes of a file descriptor, which the caller keeps open and closes.
// Its first bytes can be looked at before they are read.
class fd_source final : public byte_source {
 public:
  explicit fd_source(int fd) noexcept : fd_(fd) {}

  // Reads once more ahead of what read() has handed out; false at the end.
  // The bytes read ahead come first from read().
  bool read_ahead();
  // What was read ahead and not handed out yet.
  std::string_view ahead() const noexcept { return ahead_.rest(); }

  std::size_t read(char* into, std::size_t capacity) override;

  // False when the next read() may have to wait for more input (a terminal,
  // a slow pipe).
  bool ready() const noexcept;

  int fd() const noexcept { return fd_; }
  // Bytes read from the file descriptor so far, those read ahead included.
  std::uint64_t bytes_read() const noexcept { return bytes_read_; }

 private:
  std::size_t read_fd(char* into, std::size_t capacity);

  int fd_;
  read_ahead_bytes ahead_;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace eurox
