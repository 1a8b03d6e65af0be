// The line mode's output: one line per field, its text and, for a refusal,
// its message.
#pragma once

#include <string>
#include <string_view>

#include "output/field_sink.hpp"
#include "output/outcome_printer.hpp"

namespace eurox {

class line_sink final : public field_sink {
 public:
  // `printer` must outlive this object.
  explicit line_sink(outcome_printer& printer) noexcept : printer_(printer) {}

  // `content` is the line without its end.
  void field(std::string& out, std::string& messages, const field_place& place,
             std::string_view content, std::string_view raw, const field_outcome& outcome,
             std::size_t whole_length = std::string_view::npos) override {
    static_cast<void>(raw);
    printer_.append_text(out, outcome);
    out.push_back('\n');
    printer_.append_message(messages, place, content, outcome, whole_length);
  }
  void passed_too_long(std::string& out, std::string& messages, const field_place& place,
                       std::string_view content, const field_outcome& outcome,
                       std::size_t whole_length) override {
    field(out, messages, place, content, content, outcome, whole_length);
  }

 private:
  outcome_printer& printer_;
};

}  // namespace eurox
