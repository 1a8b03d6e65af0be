#include "output/output_sink.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/fd_write.hpp"
#include "common/platform_io.hpp"

namespace eurox {
namespace {

// The UTF-8 of one piece converted at a time: UTF-16 takes twice as much room
// at most.
constexpr std::size_t kConvertedPiece = output_sink::kFlushSize;

bool is_continuation(char byte) noexcept {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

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

void output_sink::flush() noexcept {
  std::string_view rest = buffer_;
  while (!rest.empty() && error_ == 0) {
    if (!utf16_) {
      error_ = write_all(fd_, rest);
      break;
    }
    // A piece that ends before a character's first byte, or at the end.
    std::size_t piece = std::min(rest.size(), kConvertedPiece);
    for (int back = 0; back < 3 && piece < rest.size() && is_continuation(rest[piece]); ++back) {
      --piece;
    }
    converted_.clear();
    if (append_utf16(rest.substr(0, piece), *utf16_, converted_) != piece) {
      error_ = EILSEQ;
      break;
    }
    error_ = write_all(fd_, converted_);
    rest.remove_prefix(piece);
  }
  buffer_.clear();
}

void output_sink::write_as(std::optional<utf16_order> order) {
  if (order != utf16_) {
    flush();
    if (order) {
      converted_.reserve(2 * kConvertedPiece);
    }
    utf16_ = order;
  }
}

}  // namespace eurox
