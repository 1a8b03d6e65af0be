/*
 * Loads a shared library with dlopen and keeps its handle, or the loader's message when that
 * fails; without a handle, lookups give null and closing does nothing.
 */
#include <dlfcn.h>

#include "hostsim/dynamic_library.hpp"

namespace hostsim {

dynamic_library::dynamic_library(const std::string& path) {
  // A name without '/' would send dlopen searching the library path.
  const std::string load_path = path.find('/') == std::string::npos ? "./" + path : path;
  // Clears any older error, so the message read below is this dlopen's.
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
