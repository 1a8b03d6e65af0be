// An input's bytes as the record reader takes them: the file's own, or its
// UTF-16 converted into UTF-8 (utf16_source), as the byte order mark at its
// start and the input encoding named decide. A gzip or zstd input is
// decompressed first (decompressing_source), by its magic bytes whatever its
// name; the mark is then looked for in the decompressed text. Under UTF-8, the default, a
// UTF-16 mark is enough; a UTF-32 mark is refused (such input is rare, and
// the host's encodings hold no UTF-32 to name it by). Under a UTF-16 encoding
// named, a mark that says otherwise is refused rather than guessed over.
//
// A mark is no part of the text: it is set aside before anything (the
// delimiter finder, the header search, the readers) looks at the bytes, and
// bytes() begins after it. The CSV mode writes it back in front of its
// output; the line mode gives no line for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf16_codec.hpp"
#include "input/byte_source.hpp"
#include "input/compressed_source.hpp"
#include "input/utf16_source.hpp"

namespace eurox {

// What --input-encoding says of UTF-16: nothing, one byte order, or UTF-16
// whose order its byte order mark gives (big-endian without one, as Unicode
// has it).
enum class utf16_naming { none, little_endian, big_endian, by_mark };

// The UTF-16 an encoding name stands for: UTF-16LE and UTF-16BE with the
// host's aliases, and UTF-16 (UTF16), which the host has no id for; any
// other name is none.
utf16_naming utf16_named(std::string_view encoding) noexcept;

class text_source {
 public:
  // Looks at the first bytes of `fd` (the caller keeps it open and closes
  // it) until they can be no longer magic bytes, and at the first bytes of
  // the text until they can be no longer mark. `input_encoding` is the encoding
  // the input is read in otherwise; `label` names it in messages; `limits`
  // bound what a compressed input may ask of memory. Throws input_error for
  // a mark that cannot be read, std::system_error when reading fails.
  text_source(int fd, utf16_naming named, std::string_view input_encoding, std::string_view label,
              decompression_limits limits = {});
  text_source(const text_source&) = delete;
  text_source& operator=(const text_source&) = delete;

  byte_source& bytes() noexcept;
  // False when the next read of bytes() may have to wait for more input (a
  // terminal, a slow pipe).
  bool input_ready() const;
  // Set: the input is UTF-16 in this order, and bytes() gives it in UTF-8.
  std::optional<utf16_order> utf16() const noexcept { return order_; }
  // The byte order mark set aside, in UTF-8 (as UTF-16 input's mark is once
  // converted); empty when the input opens with none, or with bytes that the
  // input encoding named reads as text.
  std::string_view mark() const noexcept { return mark_; }
  // About how many bytes of the input (compressed ones, when it is
  // compressed) `given` bytes of bytes() stand for, for the progress display.
  std::uint64_t input_bytes_for(std::uint64_t given) const noexcept;

 private:
  fd_source file_;
  std::optional<decompressing_source> inflated_;
  std::optional<utf16_order> order_;
  std::optional<utf16_source> utf16_;
  std::string_view mark_;
  std::size_t mark_bytes_ = 0;  // the mark's bytes in the input
};

}  // namespace eurox
