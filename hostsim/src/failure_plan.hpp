// Failure by count, as allocators and the host's own memory offer it:
// fail_nth(1) fails the next request only; fail_from(3) lets two succeed and
// fails every later one. Counted from the call that sets the plan. Takes no
// lock: its owner's lock guards it.
#pragma once

#include <cstdint>

namespace hostsim {

class failure_plan {
 public:
  // Counts one request; true when the plan makes it fail.
  bool next_fails() noexcept {
    const std::uint64_t n = ++count_;
    return n == fail_at_ || (fail_from_at_ != 0 && n >= fail_from_at_);
  }

  void fail_nth(std::uint64_t n) noexcept { fail_at_ = n == 0 ? 0 : count_ + n; }
  void fail_from(std::uint64_t n) noexcept { fail_from_at_ = n == 0 ? 0 : count_ + n; }
  void clear() noexcept {
    fail_at_ = 0;
    fail_from_at_ = 0;
  }

  // Every request counted, failed ones too.
  std::uint64_t count() const noexcept { return count_; }

 private:
  std::uint64_t count_ = 0;
  std::uint64_t fail_at_ = 0;       // the count that fails once, 0 for none
  std::uint64_t fail_from_at_ = 0;  // the first count of those that all fail, 0 for none
};

}  // namespace hostsim
