// A count or seed given as text to a benchmark program (an argument or an
// environment variable).
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace morvanel_bench {

// The whole of `text` read as a decimal number; `fallback` when it is null,
// empty, or anything but digits that fit.
inline std::uint64_t whole_number_or(const char* text, std::uint64_t fallback) noexcept {
  if (text == nullptr) {
    return fallback;
  }
  std::uint64_t value = 0;
  const std::string_view view(text);
  auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  return !view.empty() && error == std::errc() && end == view.data() + view.size() ? value
                                                                                   : fallback;
}

}  // namespace morvanel_bench
