// UTF-16 in either byte order to and from UTF-8, exactly: every valid
// character converts to itself and back, and anything else (an unpaired
// surrogate, a cut character, bytes that are no UTF-8) is reported where it
// stands, never replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eurox {

enum class utf16_order { little_endian, big_endian };

// "UTF-16LE" or "UTF-16BE".
std::string_view utf16_name(utf16_order order) noexcept;

struct utf16_decoded {
  std::size_t consumed;  // bytes of the input taken: whole characters only
  std::size_t written;   // bytes of UTF-8 written
  // Set: the input holds an unpaired surrogate at `consumed`, its code unit.
  std::uint16_t unpaired;
};

// Converts the UTF-16 text in `in` into UTF-8 at `out`, which has room for
// `capacity` bytes (3 per 2 bytes of input is always enough), as far as
// whole characters go: it stops at an unpaired surrogate, before a character
// that does not fit, and before a unit or pair that the end of `in` cuts
// (the next call, given more, goes on there).
utf16_decoded utf16_to_utf8(std::string_view in, utf16_order order, char* out,
                            std::size_t capacity) noexcept;

// Appends the UTF-16 form of the UTF-8 `text` to `out`; returns the number of
// bytes of `text` converted, text.size() unless a byte there begins no valid
// UTF-8 sequence (or one that the end of `text` cuts).
std::size_t append_utf16(std::string_view text, utf16_order order, std::string& out);

}  // namespace eurox
