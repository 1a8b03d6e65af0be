/*
 * Redraws a single status line in place, with a carriage return before it and an erase to the end
 * of the line after it. The clock decides whether a call to update() draws, so callers may report
 * as often as they like. A draw sets shown_, which tells clear() there is a line to remove; the
 * destructor calls clear() too, so no line outlives the object.
 */
#include "output/progress_display.hpp"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "common/platform_io.hpp"
#include "output/messages.hpp"

namespace eurox {
namespace {

constexpr auto kFirstDraw = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(250);
constexpr double kMebibyte = 1024.0 * 1024.0;
// The most of the label the line shows.
constexpr std::size_t kMostLabelBytes = 80;

// The label's first bytes, never the first bytes of a character alone.
std::string shown_label(std::string_view label) {
  if (label.size() <= kMostLabelBytes) {
    return std::string(label);
  }
  std::size_t end = kMostLabelBytes;
  // label[end] is the first byte left out; while it is a continuation byte, the cut falls inside a
  // character. With a three-byte character at bytes 79 to 81, end goes from 80 to 79 and the whole
  // character is dropped.
  while (end > 0 && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) {
    --end;
  }
  return std::string(label.substr(0, end));
}

}  // namespace

bool progress_allowed(bool quiet) {
  return !quiet && std::getenv("CI") == nullptr && takes_terminal_controls(STDERR_FILENO);
}

// A total of 0 disables the display, which also keeps update() from dividing by it.
progress_display::progress_display(bool allowed, std::string_view label, std::uint64_t total_bytes)
    : enabled_(allowed && total_bytes > 0),
      label_(shown_label(label)),
      total_bytes_(total_bytes),
      started_(clock::now()),
      next_draw_(started_ + kFirstDraw) {}

progress_display::~progress_display() {
  clear();
}

void progress_display::update(std::uint64_t bytes, std::uint64_t fields) {
  if (!enabled_) {
    return;
  }
  const clock::time_point now = clock::now();
  if (now < next_draw_) {
    return;
  }
  // Counted from now, not from the time that was due, so a long gap between calls is followed by
  // one draw, not several.
  next_draw_ = now + kRedraw;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  const double done = static_cast<double>(bytes) / kMebibyte;
  char line[256];
  const int n = std::snprintf(
      line, sizeof line, "\r%s: %.1f of %.1f MiB (%.0f%%), %" PRIu64 " fields, %.1f MiB/s\033[K",
      label_.c_str(), done, static_cast<double>(total_bytes_) / kMebibyte,
      100.0 * static_cast<double>(bytes) / static_cast<double>(total_bytes_), fields,
      seconds > 0 ? done / seconds : 0.0);
  if (n > 0) {
    // snprintf returns the length the whole text would have had: for 300, only the 255 bytes that
    // fit are written.
    write_stderr(std::string_view(line, static_cast<std::size_t>(n) < sizeof line
                                            ? static_cast<std::size_t>(n)
                                            : sizeof line - 1));
    shown_ = true;
  }
}

void progress_display::clear() {
  if (shown_) {
    write_stderr("\r\033[K");
    shown_ = false;
  }
}

}  // namespace eurox
