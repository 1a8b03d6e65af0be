#include "common/platform_io.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "common/wide_text_windows.hpp"

namespace eurox {
namespace {

HANDLE handle_of(int fd) noexcept {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The console's mode when `fd` writes to a console.
bool console_mode(int fd, DWORD& mode) noexcept {
  return _isatty(fd) != 0 && GetConsoleMode(handle_of(fd), &mode) != 0;
}

// A console showing standard error interprets ESC sequences while the tool
// runs (Windows 10 and later; older consoles refuse, and show no progress
// line); the mode it had is given back at the end.
DWORD error_console_mode = 0;
bool error_console_changed = false;

void let_error_console_take_controls() noexcept {
  DWORD mode = 0;
  if (console_mode(2, mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      SetConsoleMode(handle_of(2), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
    error_console_mode = mode;
    error_console_changed = true;
  }
}

}  // namespace

program_start::program_start(int argc, char** argv) {
  // Binary mode: the runtime's text mode would write every LF as CRLF and
  // read CRLF as LF, and take a Ctrl-Z for the end of the input.
  for (const int fd : {0, 1, 2}) {
    _setmode(fd, _O_BINARY);
  }
  let_error_console_take_controls();
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    try {
      for (int i = 0; i < count; ++i) {
        arguments_.push_back(to_utf8(wide[i]));
      }
    } catch (...) {
      LocalFree(wide);
      throw;
    }
    LocalFree(wide);
    for (std::string& argument : arguments_) {
      pointers_.push_back(argument.data());
    }
  } else {
    pointers_.assign(argv, argv + argc);
  }
  pointers_.push_back(nullptr);
}

program_start::~program_start() {
  if (error_console_changed) {
    SetConsoleMode(handle_of(2), error_console_mode);
    error_console_changed = false;
  }
}

int open_for_reading(const std::string& name) noexcept {
  try {
    const std::wstring wide = to_wide(name);
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0 && errno == EACCES) {
      // The system refuses to open a folder as a file; say what it is.
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
      }
    }
    return fd;
  } catch (const std::exception&) {
    errno = ENOMEM;
    return -1;
  }
}

bool file_exists(const std::string& name) noexcept {
  try {
    return _waccess(to_wide(name).c_str(), 0) == 0;
  } catch (const std::exception&) {
    errno = ENOMEM;
    return false;
  }
}

unsigned long long regular_file_size(int fd) noexcept {
  struct _stat64 info {};
  if (_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG) {
    return static_cast<unsigned long long>(info.st_size);
  }
  return 0;
}

bool is_regular_file(int fd) noexcept {
  struct _stat64 info {};
  return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

long long file_offset(int fd) noexcept {
  return _lseeki64(fd, 0, SEEK_CUR);
}

bool cut_file(int fd, unsigned long long size) noexcept {
  const auto length = static_cast<long long>(size);
  if (const errno_t error = _chsize_s(fd, length); error != 0) {
    errno = error;
    return false;
  }
  return _lseeki64(fd, length, SEEK_SET) == length;
}

bool is_terminal(int fd) noexcept {
  DWORD mode = 0;
  return console_mode(fd, mode);
}

bool takes_terminal_controls(int fd) noexcept {
  DWORD mode = 0;
  return console_mode(fd, mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool input_ready(int fd) noexcept {
  const HANDLE handle = handle_of(fd);
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_PIPE: {
      DWORD waiting = 0;
      // A pipe whose writer has gone gives its end at once.
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) == 0) {
        return true;
      }
      return waiting > 0;
    }
    case FILE_TYPE_CHAR: {
      // A console waits for typing; NUL and the like never wait.
      DWORD mode = 0;
      return GetConsoleMode(handle, &mode) == 0;
    }
    default:
      return false;
  }
}

}  // namespace eurox
