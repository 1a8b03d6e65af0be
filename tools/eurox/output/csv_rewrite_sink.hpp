// The CSV mode's output for a chosen cell, in the input as it stood: the text that replaces it and,
// for a refusal, its message. A cell read is replaced by its value, a
// missing value (an empty cell, a placeholder) by the missing text; a
// refused cell is written back as it stood, quotes and all, unless a
// refused text is given. A replaced cell is written unquoted, a number text
// needs no quotes; only when the text holds the delimiter, a quote or a line
// break (say, with --delimiter . and a missing text ".") is it quoted.
#pragma once

#include <string>
#include <string_view>

#include "output/field_sink.hpp"
#include "output/outcome_printer.hpp"

namespace eurox {

class csv_rewrite_sink final : public field_sink {
 public:
  // `printer` must outlive this object.
  explicit csv_rewrite_sink(outcome_printer& printer) noexcept : printer_(printer) {}

  void begin_chunk(char delimiter) noexcept override {
    delimiter_ = delimiter;
    value_needs_no_quotes_ =
        std::string_view(kValueBytes).find(delimiter) == std::string_view::npos;
  }
  bool keeps_input() const noexcept override { return true; }
  // `content` is the cell's text without its quotes (its first bytes when
  // `whole_length` is larger), `cell` its bytes as they stand in the input.
  void field(std::string& out, std::string& messages, const field_place& place,
             std::string_view content, std::string_view cell, const field_outcome& outcome,
             std::size_t whole_length = std::string_view::npos) override;
  void passed_too_long(std::string& out, std::string& messages, const field_place& place,
                       std::string_view content, const field_outcome& outcome,
                       std::size_t whole_length) override {
    static_cast<void>(out);
    printer_.append_message(messages, place, content, outcome, whole_length);
  }

 private:
  // What a value read (not missing) is written with: digits, sign, point and
  // exponent ("inf" and "nan", should the host give one), never a quote or a
  // line break.
  static constexpr std::string_view kValueBytes = "0123456789+-.einfa";

  outcome_printer& printer_;
  char delimiter_ = ';';
  // Whether the delimiter is none of kValueBytes, so that no value is quoted.
  bool value_needs_no_quotes_ = true;
  std::string text_;
};

}  // namespace eurox
