// A library loaded by path through the operating system's own loader
// (dlopen on Linux, LoadLibrary on Windows, the path in UTF-8 on both), and
// the addresses of its exports.
#pragma once

#include <string>

namespace hostsim {

class dynamic_library {
 public:
  // Loads at once, resolving every symbol; on failure valid() is false and
  // error() tells why. A file that is cut short, or not a library of this
  // system's kind, is refused by its own headers before the loader maps it.
  explicit dynamic_library(const std::string& path);
  dynamic_library(dynamic_library&& other) noexcept;
  dynamic_library& operator=(dynamic_library&& other) noexcept;
  dynamic_library(const dynamic_library&) = delete;
  dynamic_library& operator=(const dynamic_library&) = delete;
  ~dynamic_library();

  bool valid() const noexcept { return handle_ != nullptr; }
  const std::string& error() const noexcept { return error_; }
  // Whether error() is about the file itself ("the module is cut short: ...",
  // "the module is built for ..."), whole, rather than the loader's words.
  bool file_unfit() const noexcept { return file_unfit_; }

  // The address the library exports under `name`, or null.
  void* symbol(const char* name) const noexcept;

 private:
  void close() noexcept;

  void* handle_ = nullptr;
  std::string error_;
  bool file_unfit_ = false;
};

}  // namespace hostsim
