// Reads an input in runs of whole lines with memory bounded by the longest
// line: the buffer holds one block plus the line that straddles it, and grows
// only when a single line does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace eurox {

class line_reader {
 public:
  static constexpr std::size_t kDefaultBlock = 256 * 1024;

  // Reads from `fd`, which the caller keeps open and closes.
  explicit line_reader(int fd, std::size_t block = kDefaultBlock);

  // Puts the next run of whole lines in `lines`: each ends in LF except the
  // input's last line when it has none. False at the end of the input. The
  // bytes stay valid until the next call. Throws std::system_error when
  // reading fails.
  bool next(std::string_view& lines);

  std::uint64_t bytes_read() const noexcept { return bytes_read_; }

 private:
  // Reads once into the free space; returns the byte count, 0 at the end.
  std::size_t fill();

  int fd_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of the bytes read
  bool at_end_ = false;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace eurox
