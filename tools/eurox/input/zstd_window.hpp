// The largest window a zstd frame may need to be decompressed, as
// --max-zstd-window gives it: a power of two from 1 KiB to 2 GiB, written in
// bytes or with K, M or G ("128M"). The decoder holds up to that much of the
// text it gave (a frame's window is never more than its size), on top of the
// tool's blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eurox {

// What zstd's own command line decompresses without being told otherwise,
// 128 MiB: a frame it writes needs more only when asked to (--long=28 and
// up, a window of 256 MiB or more given).
inline constexpr int kDefaultZstdWindowLog = 27;
inline constexpr int kLeastZstdWindowLog = 10;
// The largest zstd decodes on a 64-bit system.
inline constexpr int kMostZstdWindowLog = 31;

// The power of two `text` gives, as its exponent; nullopt for anything else
// or out of range.
std::optional<int> parse_zstd_window(std::string_view text) noexcept;

// 1 << `log` as the option takes it: "128M".
std::string zstd_window_option_text(int log);

// A number of bytes for a message: "128 MiB", "160 MiB", "1152 bytes".
std::string window_size_text(std::uint64_t bytes);

}  // namespace eurox
