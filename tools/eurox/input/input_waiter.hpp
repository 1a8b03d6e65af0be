// A wait for input at a file descriptor that another thread can end: the
// decompressing thread waits so for a slow pipe, and the source that owns it
// ends the wait when it goes. One implementation per system:
// input_waiter_posix.cpp polls the descriptor together with a pipe that
// stop() writes into; input_waiter_windows.cpp, where a pipe can be waited on
// together with nothing else, looks at the descriptor again and again, first
// giving up its turn, then each millisecond, until input is there or stop()
// is called.
#pragma once

#include <memory>

namespace eurox {

class input_waiter {
 public:
  // Throws std::system_error when what it waits with cannot be had.
  input_waiter();
  ~input_waiter();
  input_waiter(const input_waiter&) = delete;
  input_waiter& operator=(const input_waiter&) = delete;

  // Waits until a read of `fd` would not wait; false once stop() was called.
  // Throws std::system_error when the wait fails.
  bool wait(int fd);

  // Ends the wait going on and every one to come; from any thread.
  void stop() noexcept;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace eurox
