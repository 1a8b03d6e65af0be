#include "output/output_sink.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/fd_write.hpp"
#include "common/platform_io.hpp"
#include "common/utf8_decode.hpp"

namespace eurox {
namespace {

// The UTF-8 of one piece converted at a time: UTF-16 takes twice as much room
// at most.
constexpr std::size_t kConvertedPiece = output_sink::kFlushSize;

bool is_continuation(char byte) noexcept {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

output_sink::output_sink(int fd)
    : fd_(fd),
      interactive_(is_terminal(fd)),
      regular_(is_regular_file(fd)),
      size_before_(regular_file_size(fd)),
      whole_end_(size_before_) {
  buffer_.reserve(2 * kFlushSize);
}

output_sink::~output_sink() {
  flush();
  if (writer_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    handed_over_.notify_one();
    writer_.join();
  }
}

void output_sink::start_writing_behind() noexcept {
  if (!std::exchange(behind_, false)) {
    return;
  }
  try {
    writer_ = std::thread(&output_sink::write_handed, this);
  } catch (...) {
    // No thread, or no memory for one: the writes stay on this thread.
  }
}

void output_sink::written() {
  if (interactive_) {
    flush();
  } else if (buffer_.size() >= kFlushSize) {
    start_writing_behind();
    if (writer_.joinable()) {
      hand_over();
    } else {
      write_out(buffer_, std::exchange(record_end_, 0));
    }
  }
}

void output_sink::flush() noexcept {
  if (!writer_.joinable()) {
    write_out(buffer_, std::exchange(record_end_, 0));
    return;
  }
  hand_over();
  std::unique_lock lock(mutex_);
  handed_written_.wait(lock, [this] { return handed_count_ == 0; });
}

void output_sink::hand_over() noexcept {
  if (buffer_.empty()) {
    return;
  }
  {
    std::unique_lock lock(mutex_);
    handed_written_.wait(lock, [this] { return handed_count_ < kMostHanded; });
    // A written buffer, emptied, becomes this one's: no copy, no allocation.
    const std::size_t last = (first_handed_ + handed_count_) % kMostHanded;
    handed_[last].swap(buffer_);
    handed_record_end_[last] = std::exchange(record_end_, 0);
    ++handed_count_;
  }
  handed_over_.notify_one();
}

void output_sink::write_handed() noexcept {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_over_.wait(lock, [this] { return handed_count_ > 0 || stopping_; });
    if (handed_count_ == 0) {
      return;
    }
    // The oldest stays out of the caller's reach until it is counted off.
    std::string& oldest = handed_[first_handed_];
    const std::size_t record_end = handed_record_end_[first_handed_];
    lock.unlock();
    write_out(oldest, record_end);
    lock.lock();
    first_handed_ = (first_handed_ + 1) % kMostHanded;
    --handed_count_;
    handed_written_.notify_one();
  }
}

void output_sink::write_out(std::string& bytes, std::size_t record_end) noexcept {
  const std::string_view all = bytes;
  write_part(all.substr(0, record_end), true);
  write_part(all.substr(record_end), false);
  bytes.clear();
}

void output_sink::write_part(std::string_view part, bool ends_record) noexcept {
  if (part.empty() || error() != 0) {
    return;
  }
  if (regular_ && at_record_end_) {
    // Where the part starts, with whatever went to the file besides (its
    // messages, when standard error is the same file).
    if (const long long offset = file_offset(fd_); offset >= 0) {
      whole_end_ = static_cast<unsigned long long>(offset);
    }
  }
  std::string_view rest = part;
  if (utf16_ && cut_length_ > 0) {
    finish_cut_character(rest);
  }
  while (!rest.empty() && error() == 0) {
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
    const std::size_t done = append_utf16(rest.substr(0, piece), *utf16_, converted_);
    if (done != piece) {
      // The buffer may end inside a character (a long record goes out in
      // pieces that know nothing of characters): its first bytes wait for
      // the rest of it in the next buffer.
      const std::string_view cut = rest.substr(done);
      if (!is_cut_utf8_sequence(cut)) {
        error_ = EILSEQ;
        break;
      }
      std::memcpy(cut_.data(), cut.data(), cut.size());
      cut_length_ = cut.size();
    }
    error_ = write_all(fd_, converted_);
    rest.remove_prefix(piece);
  }
  if (error() == 0) {
    at_record_end_ = ends_record;
  } else if (regular_) {
    cut_back_ = cut_file(fd_, std::max(whole_end_, size_before_));
  }
}

void output_sink::finish_cut_character(std::string_view& rest) noexcept {
  const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(cut_[0]));
  const std::size_t taken = std::min(length - cut_length_, rest.size());
  std::memcpy(cut_.data() + cut_length_, rest.data(), taken);
  cut_length_ += taken;
  rest.remove_prefix(taken);
  if (cut_length_ < length || error() != 0) {
    return;
  }
  converted_.clear();
  const std::string_view character(cut_.data(), cut_length_);
  cut_length_ = 0;
  if (append_utf16(character, *utf16_, converted_) != character.size()) {
    error_ = EILSEQ;
    return;
  }
  error_ = write_all(fd_, converted_);
}

void output_sink::write_as(std::optional<utf16_order> order) {
  if (order != utf16_) {
    flush();
    if (cut_length_ > 0) {
      // The UTF-8 output ended inside a character.
      error_ = EILSEQ;
      cut_length_ = 0;
    }
    if (order) {
      converted_.reserve(2 * kConvertedPiece);
    }
    utf16_ = order;
  }
}

}  // namespace eurox
