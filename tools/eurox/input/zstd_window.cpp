/*
 * Translates window sizes between text and numbers, with one table of binary units shared by the
 * parser and both formatters. The parser returns an exponent, which zstd_window_option_text()
 * turns back into option text.
 */
#include "input/zstd_window.hpp"

#include <array>

#include "common/ascii_text.hpp"

namespace eurox {

namespace {

struct unit {
  char letter;
  int log;
  std::string_view name;
};
// Largest first, so the formatters stop at the biggest unit that fits.
constexpr std::array<unit, 3> kUnits{{{'G', 30, "GiB"}, {'M', 20, "MiB"}, {'K', 10, "KiB"}}};

}  // namespace

std::optional<int> parse_zstd_window(std::string_view text) noexcept {
  int shift = 0;
  for (const unit& u : kUnits) {
    if (!text.empty() && ascii_lower(text.back()) == ascii_lower(u.letter)) {
      shift = u.log;
      text.remove_suffix(1);
      // One suffix at most: in "1KM" the K stays and fails the digit check.
      break;
    }
  }
  // Ten digits are enough for 2147483648, the largest window in bytes, and can't overflow 64 bits.
  if (text.empty() || text.size() > 10) {
    return std::nullopt;
  }
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number == 0 || (number & (number - 1)) != 0) {
    return std::nullopt;
  }
  // Adds the number's own exponent to the unit's: "128M" gives 20 + 7 = 27.
  int log = shift;
  for (; number > 1; number >>= 1) {
    ++log;
  }
  if (log < kLeastZstdWindowLog || log > kMostZstdWindowLog) {
    return std::nullopt;
  }
  return log;
}

std::string zstd_window_option_text(int log) {
  for (const unit& u : kUnits) {
    if (log >= u.log) {
      return std::to_string(std::uint64_t{1} << (log - u.log)) + u.letter;
    }
  }
  return std::to_string(std::uint64_t{1} << log);
}

std::string window_size_text(std::uint64_t bytes) {
  for (const unit& u : kUnits) {
    const std::uint64_t size = std::uint64_t{1} << u.log;
    // Only exact multiples use a unit, so 1.5 MiB is shown as "1536 KiB".
    if (bytes >= size && bytes % size == 0) {
      return std::to_string(bytes / size) + " " + std::string(u.name);
    }
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace eurox
