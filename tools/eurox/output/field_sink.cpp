/*
 * Builds the sink that matches an output form and passes it the caller's printer.
 */
#include "output/field_sink.hpp"

#include "output/csv_rewrite_sink.hpp"
#include "output/json_lines_sink.hpp"
#include "output/line_sink.hpp"

namespace eurox {

std::unique_ptr<field_sink> make_field_sink(output_form form, outcome_printer& printer) {
  switch (form) {
    case output_form::csv_rewrite:
      return std::make_unique<csv_rewrite_sink>(printer);
    case output_form::json_lines:
      return std::make_unique<json_lines_sink>(printer);
    case output_form::lines:
      break;
  }
  // The lines case breaks to here, so every path returns a sink.
  return std::make_unique<line_sink>(printer);
}

}  // namespace eurox
