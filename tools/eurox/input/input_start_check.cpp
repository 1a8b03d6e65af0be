#include "input/input_start_check.hpp"

#include <optional>

#include "common/tool_error.hpp"
#include "input/binary_input_check.hpp"

namespace eurox {

input_start_check::input_start_check(bool binary_allowed, utf16_naming named,
                                     std::string_view source)
    : binary_allowed_(binary_allowed), named_(named), source_(source) {}

std::size_t input_start_check::bytes_wanted(bool terminal) const noexcept {
  // A terminal is not waited for: what a person types is text. With --binary
  // nothing is judged; the reader still takes the 4 bytes a byte order mark
  // can have before its first run.
  constexpr std::size_t kMarkBytes = 4;
  return terminal ? 0 : binary_allowed_ ? kMarkBytes : kBinaryCheckBytes;
}

void input_start_check::admit(std::string_view start) const {
  const std::string_view first_block = start.substr(0, kBinaryCheckBytes);
  if (!binary_allowed_ && looks_binary(first_block)) {
    // Text converted from UTF-16 is UTF-8 by now: a NUL in it is no unit.
    const std::optional<utf16_order> utf16 =
        named_ == utf16_naming::none ? looks_like_utf16(first_block) : std::nullopt;
    throw input_error(utf16 ? unmarked_utf16_message(source_, *utf16)
                            : binary_input_message(source_));
  }
}

}  // namespace eurox
