// `--json`: one JSON object a line for every field read, in input order,
// which line-oriented JSON readers take as they are:
//
//   {"file":"a.csv","line":2,"column":3,"raw":"1.234,56","value":1234.56}
//   {"file":"a.csv","line":3,"column":3,"raw":"-500","value":-500.0}
//   {"file":"a.csv","line":4,"column":3,"raw":"","value":null}
//   {"file":"a.csv","line":5,"column":3,"raw":"x","value":null,"status":"0x8000A008",
//    "reason":"text is not a number"}
//
// "column" (from 1) is the CSV mode's only; "raw" is the field's text in
// UTF-8 (of a field too long to hold, its first bytes, and "length" says how
// long it was); "value" is the number as the other forms write it, with a
// point so that every reader takes it for the double it is, null for
// a missing value and a refusal; a refusal has a "reason", and a "status"
// when the module or the host gave one. The messages on standard error
// are JSON objects too (output/diagnostic.hpp).
#pragma once

#include <string>
#include <string_view>

#include "output/field_sink.hpp"
#include "output/outcome_printer.hpp"

namespace eurox {

class json_lines_sink final : public field_sink {
 public:
  // `printer` must outlive this object.
  explicit json_lines_sink(outcome_printer& printer) noexcept : printer_(printer) {}

  bool needs_every_line() const noexcept override { return true; }
  diagnostic_form diagnostics() const noexcept override { return diagnostic_form::json; }
  void field(std::string& out, std::string& messages, const field_place& place,
             std::string_view content, std::string_view raw, const field_outcome& outcome,
             std::size_t whole_length = std::string_view::npos) override;
  void kept(std::string& out, const field_place& place, std::string_view content,
            std::size_t whole_length, std::string_view why) override;
  void passed_too_long(std::string& out, std::string& messages, const field_place& place,
                       std::string_view content, const field_outcome& outcome,
                       std::size_t whole_length) override;

 private:
  // The object up to its "value".
  void begin_object(std::string& out, const field_place& place, std::string_view content,
                    std::size_t whole_length, hostsim::status status);
  void end_refusal(std::string& out, const field_outcome& outcome);

  outcome_printer& printer_;
  std::string value_;
  // The input the last field was of, and its object's opening up to "line".
  std::string source_;
  std::string file_;
};

}  // namespace eurox
