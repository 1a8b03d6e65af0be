// Counting the lines of a run of bytes, on the thread that feeds the readers.
#pragma once

#include <cstdint>
#include <string_view>

namespace eurox {

// The number of lines, and so of fields in the line mode, in `bytes`: the
// line feeds, plus one for a last line without its LF.
std::uint64_t lines_in(std::string_view bytes) noexcept;

// The line feeds in `bytes`.
std::uint64_t line_feeds_in(std::string_view bytes) noexcept;

}  // namespace eurox
