// Notes that a thread other than the one writing the output has to say (a
// worker that reads through the shared host, a thread that could not be
// started): kept until the writing side says them, after the output before
// them, at an input's end and at the run's, so that standard error keeps
// the place the output ordering promises whatever --jobs.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace eurox {

class deferred_notes {
 public:
  // On any thread. A note there is no memory for is not kept.
  void add(std::string note) noexcept;
  // The notes kept so far, oldest first, and none kept after.
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> notes_;
  std::atomic<bool> any_{false};  // notes_ holds one: most takes need no lock
};

}  // namespace eurox
