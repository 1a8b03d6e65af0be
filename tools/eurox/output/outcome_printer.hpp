// Writes what reading a field gave: its text (the value, the raw triple, the
// missing text for a missing value, the refused text or else the missing
// text for a refused field) and, for a refusal, its message. Every refusal, whoever refused it, is
// written by append_message: place, status or reason, the field shown visibly, a hint.
//
// One printer per thread: it owns the converter that shows fields in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/visible_text.hpp"
#include "field/field_outcome.hpp"
#include "field/module_facts.hpp"
#include "input/encoding_converter.hpp"
#include "output/diagnostic.hpp"
#include "output/value_format.hpp"

namespace eurox {

struct print_settings {
  bool raw = false;  // status, value bits and result info instead of the value
  int output_decimals = value_form::kShortest;
  std::string missing_text = ".";  // for the missing value (and a refused line)
  // For a refused field instead of the missing text (line mode) or of the
  // cell as it stood (CSV mode).
  std::optional<std::string> refused_text;
  // The most messages of a chunk; 0 for all. An input shows no more than
  // that many of all its chunks, so no chunk needs more.
  std::uint64_t max_messages = 0;
  // For the message of a field too long: the reader's widest, and whether
  // --cut-long-fields would have handed it over.
  std::size_t most_width = kReaderMostWidth;
  // The module's euro sign in UTF-8, for the hints.
  std::string euro_sign = "\xE2\x82\xAC";
  // How messages about fields and records are written: text, or with --json
  // JSON objects.
  diagnostic_form diagnostics = diagnostic_form::text;
};

// Where a field stands, for messages.
struct field_place {
  std::string_view source;  // file name, or "<stdin>"
  std::uint64_t line;       // from 1
  std::size_t column = 0;   // a CSV cell's, from 1; 0 in the line mode
};

class outcome_printer {
 public:
  // The encodings' names as the host spells them.
  outcome_printer(const print_settings& settings, std::string_view input_encoding,
                  std::string_view host_encoding);

  void append_text(std::string& out, const field_outcome& outcome) const;
  // Nothing for a field that was read or is missing, nor for a refusal
  // beyond the chunk's max_messages. `whole_length`, when given, is the
  // length of a field of which `field` holds the first bytes.
  void append_message(std::string& messages, const field_place& place, std::string_view field,
                      const field_outcome& outcome,
                      std::size_t whole_length = std::string_view::npos) {
    if (outcome.refused()) {
      append_refusal(messages, place, field, outcome, whole_length);
    }
  }
  // A new chunk: its messages are counted from 0.
  void start_chunk() noexcept { messages_shown_ = 0; }

  const print_settings& settings() const noexcept { return settings_; }

  struct shown_field {
    std::string_view text;  // valid until the next conversion
    field_bytes kind;
  };
  // The field as a message shows it: in UTF-8 when it can be had.
  shown_field shown(std::string_view field, hostsim::status status);

 private:
  void append_refusal(std::string& messages, const field_place& place, std::string_view field,
                      const field_outcome& outcome, std::size_t whole_length);

  print_settings settings_;
  std::string input_encoding_;
  std::string host_encoding_;
  // Null when the input is UTF-8 already.
  std::unique_ptr<encoding_converter> to_utf8_;
  std::string detail_;
  std::uint64_t messages_shown_ = 0;
};

}  // namespace eurox
