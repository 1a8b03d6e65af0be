// The line mode's output: one line per field, its text and, for a refusal,
// its message.
#pragma once

#include <string>
#include <string_view>

#include "output/outcome_printer.hpp"

namespace eurox {

class line_printer {
 public:
  // `printer` must outlive this object.
  explicit line_printer(outcome_printer& printer) noexcept : printer_(printer) {}

  // `field` is the line without its end (its first bytes when
  // `whole_length` is larger).
  void print(std::string& out, std::string& messages, const field_place& place,
             std::string_view field, const field_outcome& outcome,
             std::size_t whole_length = std::string_view::npos) {
    printer_.append_text(out, outcome);
    out.push_back('\n');
    printer_.append_message(messages, place, field, outcome, whole_length);
  }

 private:
  outcome_printer& printer_;
};

}  // namespace eurox
