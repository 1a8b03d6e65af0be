/*
 * Converts UTF-16 to UTF-8 one block at a time, on demand. read() hands out what is left in the
 * output buffer and calls convert_more() when that is empty; convert_more() carries an unfinished
 * character over to the next block. Invalid input is recorded by fail_at() and thrown by read()
 * only once the valid text before it has been handed out.
 */
#include "input/utf16_source.hpp"

#include <algorithm>
#include <cstring>

#include "common/hex_text.hpp"
#include "common/tool_error.hpp"
#include "input/line_count.hpp"

namespace eurox {

utf16_source::utf16_source(byte_source& from, utf16_order order, std::string_view label,
                           std::size_t block, std::uint64_t skipped)
    : from_(from),
      order_(order),
      label_(label),
      in_(std::max<std::size_t>(block, 4)),
      // Two bytes of UTF-16 give at most three of UTF-8.
      out_(in_.size() / 2 * 3),
      skipped_(skipped) {}

std::size_t utf16_source::read(char* into, std::size_t capacity) {
  // A loop, because a block can give no output at all, for example when only one byte of a unit
  // has arrived.
  while (out_from_ == out_end_) {
    // Tested before at_end_: input that ends in half a character sets both, and would otherwise
    // pass for a normal end.
    if (failure_) {
      throw input_error(*failure_);
    }
    if (at_end_) {
      return 0;
    }
    convert_more();
  }
  const std::size_t n = std::min(capacity, out_end_ - out_from_);
  std::memcpy(into, out_.data() + out_from_, n);
  out_from_ += n;
  given_ += n;
  return n;
}

void utf16_source::convert_more() {
  // What the last block cut (at most a unit and a half) goes first.
  const std::size_t kept = in_end_ - in_from_;
  std::memmove(in_.data(), in_.data() + in_from_, kept);
  in_from_ = 0;
  in_end_ = kept;
  out_from_ = 0;
  out_end_ = 0;
  const std::size_t got = from_.read(in_.data() + in_end_, in_.size() - in_end_);
  if (got == 0) {
    at_end_ = true;
    if (kept % 2 == 1) {
      // With 3 bytes kept the odd one is the last, at converted_ + 2.
      fail_at(converted_ + kept - 1, "the input ends in an odd byte, half a UTF-16 unit");
    } else if (kept > 0) {
      // Two bytes left unconverted at the end are a first surrogate.
      fail_at(converted_, "the input ends in a first surrogate without its second");
    }
    return;
  }
  in_end_ += got;
  const utf16_decoded done =
      utf16_to_utf8(std::string_view(in_.data(), in_end_), order_, out_.data(), out_.size());
  in_from_ = done.consumed;
  out_end_ = done.written;
  line_feeds_ += line_feeds_in(std::string_view(out_.data(), out_end_));
  converted_ += done.consumed;
  if (done.unpaired != 0) {
    std::string what = "a surrogate ";
    append_hex(what, done.unpaired, 4);
    what += " without its pair";
    fail_at(converted_, what);
  }
}

void utf16_source::fail_at(std::uint64_t offset, std::string_view what) {
  std::string text = label_;
  text.append(":").append(std::to_string(line_feeds_ + 1)).append(": invalid ");
  text.append(utf16_name(order_)).append(" at byte offset ");
  text.append(std::to_string(skipped_ + offset));
  text.append(": ").append(what).append("; the input is not read from this record on");
  failure_ = std::move(text);
}

}  // namespace eurox
