// UTF-16 input read as UTF-8: the bytes of another source converted block by
// block as the record reader asks for them, so that the records, the cells
// and the line numbers are those of the text, and memory stays one block of
// each whatever the input's size. A byte order mark at the start is a
// character like any other: it becomes the UTF-8 mark (text_source sets
// the mark aside before this reads).
//
// Only valid UTF-16 is converted. An unpaired surrogate or an odd byte at the
// end stops the input there: what comes before it is handed out, then read()
// throws an input_error that names the byte offset and the line, so no
// altered byte ever reaches the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf16_codec.hpp"
#include "input/byte_source.hpp"

namespace eurox {

class utf16_source final : public byte_source {
 public:
  static constexpr std::size_t kDefaultBlock = 64 * 1024;

  // Reads UTF-16 in `order` from `from`, which must outlive this object;
  // `label` names the input in messages, and `skipped` bytes of it (a byte
  // order mark set aside) came before `from`'s first, for the offsets they give.
  utf16_source(byte_source& from, utf16_order order, std::string_view label,
               std::size_t block = kDefaultBlock, std::uint64_t skipped = 0);

  std::size_t read(char* into, std::size_t capacity) override;

  // The UTF-16 bytes converted so far, and the UTF-8 bytes they gave.
  std::uint64_t utf16_bytes() const noexcept { return converted_; }
  std::uint64_t utf8_bytes() const noexcept { return given_; }

 private:
  // Reads and converts the next block; what it gives starts at out_from_.
  void convert_more();
  void fail_at(std::uint64_t offset, std::string_view what);

  byte_source& from_;
  utf16_order order_;
  std::string label_;
  std::vector<char> in_;  // UTF-16 read, not yet converted: [in_from_, in_end_)
  std::size_t in_from_ = 0;
  std::size_t in_end_ = 0;
  std::vector<char> out_;  // UTF-8 not yet handed out: [out_from_, out_end_)
  std::size_t out_from_ = 0;
  std::size_t out_end_ = 0;
  std::uint64_t skipped_;
  std::uint64_t converted_ = 0;
  std::uint64_t given_ = 0;
  std::uint64_t line_feeds_ = 0;  // in the UTF-8 converted so far
  bool at_end_ = false;
  // Set once invalid UTF-16 is found: thrown when what came before it is out.
  std::optional<std::string> failure_;
};

}  // namespace eurox
