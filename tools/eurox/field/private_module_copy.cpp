#include "field/private_module_copy.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace eurox {
namespace {

std::string temporary_folder() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen != nullptr && *chosen != '\0' ? chosen : "/tmp";
}

bool write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies `from` into the open file `to`; false on any failure.
bool copy_into(const std::string& from, int to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    return false;
  }
  std::vector<char> block(64 * 1024);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(source, block.data(), block.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!write_all(to, block.data(), static_cast<std::size_t>(got))) {
      ok = false;
      break;
    }
  }
  ::close(source);
  return ok;
}

}  // namespace

std::unique_ptr<module_session> load_private_copy(const std::string& module_path,
                                                  const host_settings& settings,
                                                  const failure_handler& on_failure,
                                                  std::string& why_not) noexcept {
  try {
    std::string copy = temporary_folder() + "/eurox-module-XXXXXX";
    const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
    if (fd < 0) {
      why_not = "cannot create a file in " + temporary_folder() + ": " + std::strerror(errno);
      return nullptr;
    }
    const bool copied = copy_into(module_path, fd);
    if (!copied) {
      why_not = "cannot copy the module into " + temporary_folder() + ": " + std::strerror(errno);
    }
    ::close(fd);
    std::unique_ptr<module_session> session;
    if (copied) {
      try {
        session = std::make_unique<module_session>(copy, settings, on_failure);
      } catch (const std::exception& error) {
        why_not = error.what();
        session.reset();
      }
    }
    // Loaded, the copy needs no name any more.
    ::unlink(copy.c_str());
    return session;
  } catch (...) {
    why_not = "out of memory";
    return nullptr;
  }
}

}  // namespace eurox
