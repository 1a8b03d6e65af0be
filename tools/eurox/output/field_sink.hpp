// Where the fields go once read: the record stages (read_chunk for lines,
// csv_passthrough for CSV records) decide what each field is and where it
// stands, a sink decides what it looks like. Reading never formats, and a
// sink never reads: a new output form is one sink more (see make_field_sink).
//
// Every call appends to the chunk's output `out` and, for a refusal, to its
// `messages`; the record stages cut both back to the last whole record when
// reading stops inside one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "field/field_outcome.hpp"
#include "output/outcome_printer.hpp"

namespace eurox {

class field_sink {
 public:
  virtual ~field_sink() = default;

  // The CSV mode's next chunk (or stream of pieces) is split at `delimiter`.
  virtual void begin_chunk(char delimiter) noexcept { static_cast<void>(delimiter); }
  // Whether the input's own bytes around the fields (and a field kept as it
  // stood) belong in the output: the CSV rewrite's, which is the input with
  // only the chosen cells replaced.
  virtual bool keeps_input() const noexcept { return false; }
  // Whether every field needs its line, not only a refused one.
  virtual bool needs_every_line() const noexcept { return false; }
  // How the messages that go with this output are written.
  virtual diagnostic_form diagnostics() const noexcept { return diagnostic_form::text; }

  // A field read: `content` is its text (its first bytes when `whole_length`
  // is larger), `raw` its bytes as they stand in the input (a CSV cell with
  // its quotes; the line itself).
  virtual void field(std::string& out, std::string& messages, const field_place& place,
                     std::string_view content, std::string_view raw, const field_outcome& outcome,
                     std::size_t whole_length = std::string_view::npos) = 0;
  // A field that its record kept from being read (its bytes went out as they
  // stood when the input is kept, its message is its record's): `why` says
  // what kept it, empty when it held nothing that could be misread.
  virtual void kept(std::string& out, const field_place& place, std::string_view content,
                    std::size_t whole_length, std::string_view why) {
    static_cast<void>(out), static_cast<void>(place), static_cast<void>(content);
    static_cast<void>(whole_length), static_cast<void>(why);
  }
  // A field too long to hold, whose bytes went out as they came: its message.
  virtual void passed_too_long(std::string& out, std::string& messages, const field_place& place,
                               std::string_view content, const field_outcome& outcome,
                               std::size_t whole_length) = 0;
};

enum class output_form { lines, csv_rewrite, json_lines };

// The sink for `form`, writing with `printer` (which must outlive it).
std::unique_ptr<field_sink> make_field_sink(output_form form, outcome_printer& printer);

}  // namespace eurox
