/*
 * Waits in poll on the input and a wake pipe; the byte that stop() writes is never read back, so
 * the pipe stays readable and later waits end at once too.
 */
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "input/input_waiter.hpp"

namespace eurox {

struct input_waiter::state {
  int wake[2] = {-1, -1};
};

input_waiter::input_waiter() : state_(std::make_unique<state>()) {
  if (::pipe2(state_->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category());
  }
}

input_waiter::~input_waiter() {
  for (const int end : state_->wake) {
    ::close(end);
  }
}

bool input_waiter::wait(int fd) {
  std::array<pollfd, 2> watched{{{fd, POLLIN, 0}, {state_->wake[0], POLLIN, 0}}};
  while (::poll(watched.data(), watched.size(), -1) < 0) {
    if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category());
    }
  }
  // A stop wins even when input is ready as well.
  return watched[1].revents == 0;
}

void input_waiter::stop() noexcept {
  const char wake = 1;
  // The write end does not block: if the pipe is full, the bytes already in it wake the poll.
  [[maybe_unused]] const ssize_t written = ::write(state_->wake[1], &wake, 1);
}

}  // namespace eurox
