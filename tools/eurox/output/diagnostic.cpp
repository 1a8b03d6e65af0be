/*
 * Renders diagnostics and notes as text or as JSON, one object to a line. append_diagnostic()
 * picks the form; the text side leaves the wording to the message helpers by kind, while the JSON
 * side builds the object key by key. Notes take their own path: append_note() formats one into a
 * string, and say_note() sends one straight to standard error.
 */
#include "output/diagnostic.hpp"

#include <new>

#include "common/decimal_text.hpp"
#include "common/hex_text.hpp"
#include "common/json_text.hpp"
#include "output/messages.hpp"

namespace eurox {
namespace {

std::string_view kind_name(diagnostic_kind kind) noexcept {
  switch (kind) {
    case diagnostic_kind::refused:
      return "refused";
    case diagnostic_kind::not_plain:
      return "not_plain";
    case diagnostic_kind::read_otherwise:
      return "read_otherwise";
    case diagnostic_kind::record:
      // Leaves the switch for the return below, which also gives the function a result for a value
      // outside the enumerators.
      break;
  }
  return "record";
}

void append_text(std::string& out, const diagnostic& said) {
  switch (said.kind) {
    case diagnostic_kind::refused:
      append_field_message(out, said.source, said.line, said.status, said.field, said.field_kind,
                           said.detail, said.hint, said.whole_length);
      return;
    case diagnostic_kind::not_plain:
      append_tool_refusal(out, said.source, said.line, said.reason, said.field, said.field_kind,
                          said.whole_length);
      return;
    case diagnostic_kind::read_otherwise:
      append_field_first_refusal(out, said.source, said.line, said.field, said.field_kind,
                                 said.reason, said.whole_length);
      return;
    case diagnostic_kind::record:
      append_tool_message(out, said.source, said.line, said.reason);
      return;
  }
}

void append_json(std::string& out, const diagnostic& said) {
  out.append("{\"file\":");
  append_json_string(out, said.source);
  out.append(",\"line\":");
  append_decimal(out, said.line);
  // Column 0 means that none is known, so the key is left out rather than written as 0.
  if (said.column != 0) {
    out.append(",\"column\":");
    append_decimal(out, said.column);
  }
  out.append(",\"kind\":\"").append(kind_name(said.kind)).push_back('"');
  if (said.kind == diagnostic_kind::refused) {
    out.append(",\"status\":\"");
    append_hex(out, said.status, 8);
    out.push_back('"');
  }
  out.append(",\"reason\":");
  // A refusal's reason is made from its status, with the detail after a comma when there is one;
  // the other kinds bring their reason ready-made.
  if (said.kind == diagnostic_kind::refused) {
    std::string reason(status_meaning(said.status));
    if (!said.detail.empty()) {
      reason.append(", ").append(said.detail);
    }
    append_json_string(out, reason);
  } else {
    append_json_string(out, said.reason);
  }
  // A record diagnostic is not about a single field, so it gets no "field" key.
  if (said.kind != diagnostic_kind::record) {
    // As the text shows it: invisible bytes spelled out, a long field cut.
    std::string shown;
    // Two passes: the field is first made visible and shortened, then the result is escaped as
    // JSON. `whole_length` goes along because `field` may hold only the first bytes of a longer
    // one.
    append_visible(shown, said.field, said.field_kind, kMostShownFieldBytes, said.whole_length);
    out.append(",\"field\":");
    append_json_string(out, shown);
  }
  if (!said.hint.empty()) {
    out.append(",\"hint\":");
    append_json_string(out, said.hint);
  }
  out.append("}\n");
}

}  // namespace

void append_diagnostic(std::string& out, const diagnostic& said, diagnostic_form form) {
  if (form == diagnostic_form::json) {
    append_json(out, said);
  } else {
    append_text(out, said);
  }
}

// Being noexcept, this must not let an allocation failure out: building the JSON line allocates,
// so std::bad_alloc is caught here.
void say_note(diagnostic_form form, std::string_view text) noexcept {
  if (form == diagnostic_form::text) {
    print_error(text);
    return;
  }
  try {
    std::string line;
    append_note(line, text, form);
    // The line is complete, newline included, before anything is written, so running out of memory
    // while building it leaves no partial object behind.
    write_stderr(line);
  } catch (const std::bad_alloc&) {
    print_error(text);  // said as text rather than not at all
  }
}

void append_note(std::string& out, std::string_view text, diagnostic_form form) {
  if (form == diagnostic_form::json) {
    // A note has no file or line; a reader of the JSON output tells it from a diagnostic by its
    // kind, "note".
    out.append("{\"kind\":\"note\",\"message\":");
    append_json_string(out, text);
    out.append("}\n");
    return;
  }
  out.append(kProgramName).append(": ").append(text).push_back('\n');
}

}  // namespace eurox
