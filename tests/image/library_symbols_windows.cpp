/*
 * Lists a DLL's exported names by loading it and following its headers in memory: DOS header, NT
 * headers, export directory, name table. Positions in the image are offsets from the module
 * handle, which is its base address.
 */
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "library_symbols.hpp"

namespace morvanel_test {
namespace {

template <typename T>
T read_at(const unsigned char* base, std::size_t offset) {
  // Copying the bytes out keeps the read valid at any alignment.
  T value;
  std::memcpy(&value, base + offset, sizeof value);
  return value;
}

}  // namespace

// The export directory of the DLL as the loader mapped it.
std::vector<std::string> exported_names(const std::string& path) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    throw std::runtime_error("cannot load " + path);
  }
  const auto* base = reinterpret_cast<const unsigned char*>(library);
  const auto nt_offset = read_at<LONG>(base, offsetof(IMAGE_DOS_HEADER, e_lfanew));
  const auto nt = read_at<IMAGE_NT_HEADERS64>(base, static_cast<std::size_t>(nt_offset));
  const IMAGE_DATA_DIRECTORY directory =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  if (directory.Size != 0) {
    const auto exports = read_at<IMAGE_EXPORT_DIRECTORY>(base, directory.VirtualAddress);
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
      // Entries are 4-byte offsets of NUL-terminated names, so entry 3 sits 12 bytes into the
      // table.
      const auto name = read_at<DWORD>(base, exports.AddressOfNames + 4 * i);
      names.emplace_back(reinterpret_cast<const char*>(base + name));
    }
  }
  // Unload only after the loop: the names are copied out of the mapped image, which may vanish
  // here.
  FreeLibrary(library);
  return names;
}

}  // namespace morvanel_test
