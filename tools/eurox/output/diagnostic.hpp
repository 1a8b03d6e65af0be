// One thing said on standard error about a field or a record of the input:
// where it stands, what kind of refusal it is, the status the module or the
// host gave, the reason, the field as it stood and a hint. Every message
// about a field or a record is one, rendered by append_diagnostic in one
// place: as a line of text, or, with --json, as a JSON object on a line.
//
//   f.csv:3: 0x8000A008: text is not a number: x
//   {"file":"f.csv","line":3,"column":2,"kind":"refused","status":"0x8000A008",
//    "reason":"text is not a number","field":"x"}
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/visible_text.hpp"
#include "hostsim/status.hpp"

namespace eurox {

enum class diagnostic_kind : std::uint8_t {
  refused,         // by the module or the host: its status, what it means, a detail, a hint
  not_plain,       // by the checks, before the module read it: the reason
  read_otherwise,  // the module would read it as another number: why
  record,          // a record's cells kept as they stood (its count of cells, its sign, its
                   // length): `reason` says it all, naming the cells
};

enum class diagnostic_form : std::uint8_t { text, json };

struct diagnostic {
  diagnostic_kind kind = diagnostic_kind::refused;
  std::string_view source;  // the input's name, escaped
  std::uint64_t line = 0;   // from 1
  std::size_t column = 0;   // a CSV cell's, from 1; 0 for none
  hostsim::status status = 0;
  std::string_view reason;
  std::string_view detail;  // refused: after the reason, in its own words
  // The field as the input gave it, shown visibly (in UTF-8 where it could
  // be had: `field_kind`); `whole_length` is the length of a field of which
  // `field` holds the first bytes.
  std::string_view field;
  field_bytes field_kind = field_bytes::utf8;
  std::size_t whole_length = std::string_view::npos;
  std::string_view hint;
};

// Appends the diagnostic as one line.
void append_diagnostic(std::string& out, const diagnostic& said, diagnostic_form form);

// A note of the program's own about the run or an input ("eurox: TEXT" as
// text), as one line.
void append_note(std::string& out, std::string_view text, diagnostic_form form);
// Writes the note to standard error at once; as text, allocating nothing.
void say_note(diagnostic_form form, std::string_view text) noexcept;

}  // namespace eurox
