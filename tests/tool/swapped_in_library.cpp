// A library that another user might put in the place of the tool's copy of
// its module: loading it leaves the file that SWAPPED_IN_MARKER names.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void leave_marker() {
  const char* marker = std::getenv("SWAPPED_IN_MARKER");
  if (marker == nullptr) {
    return;
  }
  const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
  }
}

}  // namespace
