#include "field/private_module_copy.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "common/fd_write.hpp"
#include "hostsim/host.hpp"
#include "hostsim/module_loader.hpp"

namespace eurox {
namespace {

std::string temporary_folder() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen != nullptr && *chosen != '\0' ? chosen : "/tmp";
}

// Closes the descriptor on every way out, unless it is handed on.
class owned_fd {
 public:
  explicit owned_fd(int fd) noexcept : fd_(fd) {}
  ~owned_fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  owned_fd(const owned_fd&) = delete;
  owned_fd& operator=(const owned_fd&) = delete;
  int get() const noexcept { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Copies the file `from` into the open file `to`; 0 or the errno that stopped it.
int copy_into(const std::string& from, int to) {
  const owned_fd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) {
    return errno;
  }
  char block[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(source.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      return 0;
    }
    if (const int error = write_all(to, std::string_view(block, static_cast<std::size_t>(got)))) {
      return error;
    }
  }
}

// An anonymous memory file, or an unnamed one in the temporary folder.
// -1 with both reasons in `why_not` when neither can be had.
int unnamed_file(bool& sealable, std::string& why_not) {
  const int memory = ::memfd_create("morvanel-copy", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (memory >= 0) {
    sealable = true;
    return memory;
  }
  const std::string memory_error = std::strerror(errno);
  // O_EXCL: the file can never be given a name with linkat.
  const std::string folder = temporary_folder();
  const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    sealable = false;
    return unnamed;
  }
  why_not = "no file of its own for a copy of the module (memfd_create: " + memory_error +
            "; an unnamed file in " + folder + ": " + std::strerror(errno) + ")";
  return -1;
}

}  // namespace

std::unique_ptr<module_session> load_private_copy(const std::string& module_path,
                                                  const host_settings& settings,
                                                  const failure_handler& on_failure,
                                                  std::string& why_not) {
  bool sealable = false;
  owned_fd copy(unnamed_file(sealable, why_not));
  if (copy.get() < 0) {
    return nullptr;
  }
  if (const int error = copy_into(module_path, copy.get())) {
    why_not = "cannot copy the module " + module_path + ": " + std::strerror(error);
    return nullptr;
  }
  // Sealed, the copy cannot change under the loader, not even through this
  // descriptor.
  if (sealable && ::fcntl(copy.get(), F_ADD_SEALS,
                          F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    why_not = std::string("cannot seal the copy of the module: ") + std::strerror(errno);
    return nullptr;
  }
  // The session keeps the descriptor while the copy is loaded: its number
  // names the copy, and no other library may be loaded by that name.
  const std::string path = "/proc/self/fd/" + std::to_string(copy.get());
  try {
    // The memory is had before the session takes the descriptor over.
    return std::unique_ptr<module_session>(
        new module_session(path, settings, on_failure, copy.release()));
  } catch (const hostsim::load_error& error) {
    why_not = error.what();
  } catch (const hostsim::host_error& error) {
    why_not = error.what();
  }
  return nullptr;
}

}  // namespace eurox
