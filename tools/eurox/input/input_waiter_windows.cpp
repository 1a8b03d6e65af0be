#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/platform_io.hpp"
#include "input/input_waiter.hpp"

namespace eurox {
namespace {

// Looks while the writer is likely to be about to write (it is given the
// processor meanwhile), then each millisecond: a pipe that a fast program
// fills is read at once, and one that stays empty costs little.
constexpr int kTurnsGivenUp = 100;
constexpr std::chrono::milliseconds kLookEvery{1};

}  // namespace

struct input_waiter::state {
  std::mutex mutex;
  std::condition_variable stopped_cv;
  bool stopped = false;
};

input_waiter::input_waiter() : state_(std::make_unique<state>()) {}

input_waiter::~input_waiter() = default;

bool input_waiter::wait(int fd) {
  // A console cannot be asked whether a line waits to be read: it is read,
  // and a run that ends meanwhile waits for the line.
  const bool console = is_terminal(fd);
  std::unique_lock<std::mutex> lock(state_->mutex);
  for (int turn = 0; !state_->stopped; ++turn) {
    lock.unlock();
    if (console || input_ready(fd)) {
      return true;
    }
    if (turn < kTurnsGivenUp) {
      std::this_thread::yield();
      lock.lock();
      continue;
    }
    lock.lock();
    state_->stopped_cv.wait_for(lock, kLookEvery, [this] { return state_->stopped; });
  }
  return false;
}

void input_waiter::stop() noexcept {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopped = true;
  }
  state_->stopped_cv.notify_all();
}

}  // namespace eurox
