// Bytes a source read ahead of its reader, so that the input's start can be
// looked at before it is read: read() hands them out before anything else.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace eurox {

class read_ahead_bytes {
 public:
  // What was read ahead and not handed out yet.
  std::string_view rest() const noexcept { return std::string_view(bytes_).substr(from_); }
  bool empty() const noexcept { return from_ == bytes_.size(); }

  void append(const char* bytes, std::size_t count) { bytes_.append(bytes, count); }

  // Puts up to `capacity` of them at `into` and returns their number; 0 when
  // none are left.
  std::size_t take(char* into, std::size_t capacity) noexcept {
    const std::size_t n = std::min(capacity, bytes_.size() - from_);
    std::memcpy(into, bytes_.data() + from_, n);
    from_ += n;
    if (from_ == bytes_.size()) {
      bytes_.clear();
      from_ = 0;
    }
    return n;
  }

 private:
  std::string bytes_;
  std::size_t from_ = 0;
};

}  // namespace eurox
