#include <dlfcn.h>

#include <optional>
#include <string>
#include <utility>

#include "elf_file_check.hpp"
#include "hostsim/dynamic_library.hpp"

namespace hostsim {

dynamic_library::dynamic_library(const std::string& path) {
  if (std::optional<std::string> fault = elf_file_fault(path)) {
    error_ = std::move(*fault);
    file_unfit_ = true;
    return;
  }
  // A name without '/' would send dlopen searching the library path.
  const std::string load_path = path.find('/') == std::string::npos ? "./" + path : path;
  dlerror();
  handle_ = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* message = dlerror();
    error_ = message ? message : "unknown error";
  }
}

void* dynamic_library::symbol(const char* name) const noexcept {
  return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}

void dynamic_library::close() noexcept {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

}  // namespace hostsim
