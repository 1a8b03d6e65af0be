// The platform-neutral half of dynamic_library; the loading itself is in
// platform/dynamic_library_<system>.cpp.
#include "hostsim/dynamic_library.hpp"

#include <utility>

namespace hostsim {

dynamic_library::dynamic_library(dynamic_library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      error_(std::move(other.error_)),
      file_unfit_(other.file_unfit_) {}

dynamic_library& dynamic_library::operator=(dynamic_library&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
    file_unfit_ = other.file_unfit_;
  }
  return *this;
}

dynamic_library::~dynamic_library() {
  close();
}

}  // namespace hostsim
