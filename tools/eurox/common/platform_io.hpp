// What the tool asks of the operating system about its files, its standard
// streams and its command line, one implementation per system:
// platform_io_posix.cpp, platform_io_windows.cpp. Names are UTF-8 everywhere
// (on Windows converted to and from the system's UTF-16), and every stream
// passes its bytes as they are.
#pragma once

#include <string>
#include <vector>

namespace eurox {

// The command line as UTF-8 (on Windows taken from the system's UTF-16 text,
// not from the narrow argv the runtime made in the ANSI code page), and the
// standard streams set to pass bytes unchanged (on Windows no CRLF added or
// taken away). Made once, first thing in main.
class program_start {
 public:
  program_start(int argc, char** argv);
  ~program_start();
  program_start(const program_start&) = delete;
  program_start& operator=(const program_start&) = delete;

  int argc() const noexcept { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() noexcept { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;  // into arguments_ or the given argv, then null
};

// Opens the file `name` for reading its bytes; the descriptor, or -1 with
// errno set. A folder gives EISDIR on every system: on POSIX when it is read,
// on Windows here.
int open_for_reading(const std::string& name) noexcept;

// Whether a file or folder of that name exists; false, with errno set, when
// not or when that cannot be learnt.
bool file_exists(const std::string& name) noexcept;

// The size of the regular file open at `fd`; 0 for anything else.
unsigned long long regular_file_size(int fd) noexcept;

// Whether `fd` is open on a regular file.
bool is_regular_file(int fd) noexcept;

// The offset of the file open at `fd` (for one opened to append, 0 until
// it is first written); -1 for one that has none, such as a pipe.
long long file_offset(int fd) noexcept;

// Cuts the regular file open at `fd` back to `size` bytes and sets its
// offset there, so that a write after it leaves no gap; false, with errno
// set, when it cannot be.
bool cut_file(int fd, unsigned long long size) noexcept;

// Whether `fd` writes to a terminal (on Windows a console).
bool is_terminal(int fd) noexcept;

// Whether `fd` is a terminal that takes the progress line's controls: a
// carriage return, and ESC [ K to erase to the end of the line.
bool takes_terminal_controls(int fd) noexcept;

// False when a read of `fd` may have to wait for more input.
bool input_ready(int fd) noexcept;

}  // namespace eurox
