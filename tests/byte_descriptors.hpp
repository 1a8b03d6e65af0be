// The descriptors that suites and fuzz targets hand the tool's byte sources,
// made on each system its own way: a pipe (POSIX's, or on Windows the C
// runtime's, which passes bytes unchanged), and a regular file that holds what
// is written into it and goes when it is closed (a memfd file, or on Windows
// a temporary file deleted on close), so that its size is known as a file's.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace byte_descriptors {

// 0, or -1 when no pipe could be made. It has room for 64 KiB written before
// any is read, as a Linux pipe has.
inline int open_pipe(int fds[2]) {
#ifdef _WIN32
  // The size asked for is a hint to the system: more, to be sure of 64 KiB.
  return _pipe(fds, 1 << 20, _O_BINARY);
#else
  return ::pipe(fds);
#endif
}

// The file's descriptor, open to read and write; -1 when none could be made.
inline int open_file_in_memory() {
#ifdef _WIN32
  static std::atomic<unsigned> made{0};
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    return -1;
  }
  const std::wstring name =
      (folder / ("eurox-bytes-" + std::to_string(_getpid()) + "-" + std::to_string(made++)))
          .wstring();
  return _wopen(name.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY,
                _S_IREAD | _S_IWRITE);
#else
  return ::memfd_create("bytes", MFD_CLOEXEC);
#endif
}

}  // namespace byte_descriptors
