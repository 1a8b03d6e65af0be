// The first stage of an input: whether it is read at all, judged from the
// start of its text (after the byte order mark, which text_source has set
// aside). Its first kBinaryCheckBytes are read before anything of the input
// is written, however they arrive: a binary file is refused, and so is UTF-16
// without a byte order mark that --input-encoding does not name; --binary
// reads both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "input/text_source.hpp"

namespace eurox {

class input_start_check {
 public:
  // `source` names the input in messages.
  input_start_check(bool binary_allowed, utf16_naming named, std::string_view source);

  // How much of the text the record reader reads before its first run.
  std::size_t bytes_wanted(bool terminal) const noexcept;
  // Throws input_error for a start that cannot be read as text.
  void admit(std::string_view start) const;

 private:
  bool binary_allowed_;
  utf16_naming named_;
  std::string source_;
};

}  // namespace eurox
