// A one-line progress display on standard error while a large file is read:
// bytes and fields so far and the rate. Shown only when standard error is a
// terminal, CI is not set and the user did not ask for quiet; it appears
// once the input has taken a second, so short runs never show it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace eurox {

// Whether this run may show progress at all.
bool progress_allowed(bool quiet);

class progress_display {
 public:
  // `total_bytes` 0: the size is not known (not a regular file); then nothing is shown.
  progress_display(bool allowed, std::string_view label, std::uint64_t total_bytes);
  ~progress_display();
  progress_display(const progress_display&) = delete;
  progress_display& operator=(const progress_display&) = delete;

  void update(std::uint64_t bytes, std::uint64_t fields);
  // Removes the line, before a message is written or at the end.
  void clear();

 private:
  using clock = std::chrono::steady_clock;

  bool enabled_;
  bool shown_ = false;
  std::string label_;
  std::uint64_t total_bytes_;
  clock::time_point started_;
  clock::time_point next_draw_;
};

}  // namespace eurox
