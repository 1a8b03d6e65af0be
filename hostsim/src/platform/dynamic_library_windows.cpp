#include <windows.h>

#include <string>

#include "hostsim/dynamic_library.hpp"

namespace hostsim {
namespace {

// The system's text for `code`. Inserts are left as they stand, as no
// arguments are given, and then every "%1", where the loader's texts name the
// file, is filled with the path.
std::string error_text(DWORD code, const std::string& path) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  for (std::size_t at = message.find("%1"); at != std::string::npos;
       at = message.find("%1", at + path.size())) {
    message.replace(at, 2, path);
  }
  return message;
}

// The path is UTF-8; the system takes UTF-16, which alone reaches every name
// (the narrow calls know only the ANSI code page's characters).
std::wstring wide_path(const std::string& path) {
  const int length = static_cast<int>(path.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, path.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

dynamic_library::dynamic_library(const std::string& path) {
  // The altered search path looks for the library's own imports beside it.
  handle_ = LoadLibraryExW(wide_path(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle_ == nullptr) {
    const DWORD code = GetLastError();
    // The loader tells a cut file from a foreign one no better than this.
    if (code == ERROR_BAD_EXE_FORMAT) {
      error_ =
          "the module is not a valid DLL for this system (cut short or built for another "
          "architecture)";
      file_unfit_ = true;
    } else if (code == ERROR_EXE_MACHINE_TYPE_MISMATCH) {
      error_ = "the module is built for another architecture than this program";
      file_unfit_ = true;
    } else {
      error_ = error_text(code, path);
    }
  }
}

void* dynamic_library::symbol(const char* name) const noexcept {
  if (handle_ == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void dynamic_library::close() noexcept {
  if (handle_ != nullptr) {
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}

}  // namespace hostsim
