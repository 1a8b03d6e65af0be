// Which compression an input's first bytes name: built on every platform,
// also where the tool is built without the decompressors.
#include <algorithm>
#include <array>

#include "input/compressed_source.hpp"

namespace eurox {

std::string_view compression_name(compression kind) noexcept {
  switch (kind) {
    case compression::gzip:
      return "gzip";
    case compression::zstd:
      return "zstd";
    case compression::none:
      break;
  }
  return {};
}

namespace {

struct magic {
  compression kind;
  std::string_view bytes;
  unsigned char first_mask;  // the bits of the first byte that must match
};

// A zstd stream may open with a skippable frame, whose magic number has 16
// values: 50 to 5F, then 2A 4D 18.
constexpr std::array<magic, 3> kMagics{{
    {compression::gzip, "\x1F\x8B", 0xFF},
    {compression::zstd, "\x28\xB5\x2F\xFD", 0xFF},
    {compression::zstd, "\x50\x2A\x4D\x18", 0xF0},
}};

// Whether `start` and `m` agree on the bytes they both have.
bool agrees(std::string_view start, const magic& m) noexcept {
  const std::size_t n = std::min(start.size(), m.bytes.size());
  if (n == 0) {
    return true;
  }
  const auto first = static_cast<unsigned char>(start[0]);
  return (first & m.first_mask) == static_cast<unsigned char>(m.bytes[0]) &&
         start.substr(1, n - 1) == m.bytes.substr(1, n - 1);
}

}  // namespace

compression detect_compression(std::string_view start) noexcept {
  for (const magic& m : kMagics) {
    if (start.size() >= m.bytes.size() && agrees(start, m)) {
      return m.kind;
    }
  }
  return compression::none;
}

bool may_grow_into_magic(std::string_view start) noexcept {
  return std::any_of(kMagics.begin(), kMagics.end(), [start](const magic& m) {
    return start.size() < m.bytes.size() && agrees(start, m);
  });
}

compression look_for_compression(fd_source& file) {
  while (may_grow_into_magic(file.ahead()) && file.read_ahead()) {
  }
  return detect_compression(file.ahead());
}

}  // namespace eurox
