/*
 * Finds where the last whole record ends in a buffer that grows between calls. Both boundaries
 * remember how far they have looked, as an offset into that buffer, so drop() must follow whenever
 * its front is removed or the offsets point at the wrong bytes.
 */
#include "input/record_boundary.hpp"

#include <cstring>

namespace eurox {
namespace {

// One past the last CR or LF in [from, to), or 0 when there is none.
std::size_t past_last_line_break(const char* bytes, std::size_t from, std::size_t to) noexcept {
  const char* first = bytes + from;
  const char* p = bytes + to;
  while (p > first && p[-1] != '\n' && p[-1] != '\r') {
    --p;
  }
  // 0 can mean "none" because a break at index 0 already gives 1.
  return p > first ? static_cast<std::size_t>(p - bytes) : 0;
}

}  // namespace

std::size_t line_boundary::whole_records(std::string_view bytes) {
  const char* first = bytes.data() + searched_;
  const char* p = bytes.data() + bytes.size();
  // Set even when an LF is found: for "ab\ncd" this returns 3 with searched_ at 5, and drop(3)
  // leaves 2, the "cd" without LF.
  searched_ = bytes.size();
  while (p > first && p[-1] != '\n') {
    --p;
  }
  return p > first ? static_cast<std::size_t>(p - bytes.data()) : 0;
}

void line_boundary::drop(std::size_t length) {
  searched_ = searched_ > length ? searched_ - length : 0;
}

std::size_t csv_record_boundary::whole_records(std::string_view bytes) {
  struct last_line_break {
    const char* data;
    std::size_t& end;
    void outside(std::size_t from, std::size_t to) noexcept {
      if (const std::size_t past = past_last_line_break(data, from, to)) {
        end = past;
      }
    }
    void opened(std::size_t) noexcept {}
    void quoted(std::size_t, std::size_t) noexcept {}
    void doubled(std::size_t) noexcept {}
    void kept(std::size_t) noexcept {}
    void closed(std::size_t) noexcept {}
  } walker{bytes.data(), last_end_};
  quotes_.walk(bytes, scanned_, walker);
  scanned_ = bytes.size();
  return last_end_;
}

void csv_record_boundary::drop(std::size_t length) {
  // The quote machine is left as it is, so a record dropped in pieces keeps its quote state.
  scanned_ = scanned_ > length ? scanned_ - length : 0;
  last_end_ = last_end_ > length ? last_end_ - length : 0;
}

}  // namespace eurox
