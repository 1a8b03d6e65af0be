/*
 * Turns the outcome of one field into its output text and, for a refusal, into one diagnostic.
 * append_text picks between raw triple, value, missing text and refused text. append_refusal first
 * checks the chunk's message limit, then gets the field through shown and fills a diagnostic
 * according to the outcome's kind. Its count lasts until start_chunk sets it back, and the
 * converter and detail_ are reused from call to call, so a printer must not be used by two threads
 * at once.
 */
#include "output/outcome_printer.hpp"

#include "common/ascii_text.hpp"
#include "output/diagnostic.hpp"
#include "output/messages.hpp"
#include "output/refusal_hint.hpp"

namespace eurox {
namespace {

// What a message converts and looks at of a field too long to hold: enough
// for the bytes it shows and a hint.
constexpr std::size_t kShownPrefixBytes = 4096;

// Fills in only the kind and the place. A diagnostic holds views, so the texts set on it later
// must live until append_diagnostic returns.
diagnostic placed(diagnostic_kind kind, const field_place& place) noexcept {
  diagnostic said;
  said.kind = kind;
  said.source = place.source;
  said.line = place.line;
  said.column = place.column;
  return said;
}

}  // namespace

outcome_printer::outcome_printer(const print_settings& settings, std::string_view input_encoding,
                                 std::string_view host_encoding)
    : settings_(settings), input_encoding_(input_encoding), host_encoding_(host_encoding) {
  if (!names_utf8(input_encoding_)) {
    to_utf8_ = std::make_unique<encoding_converter>(input_encoding_, "UTF-8");
  }
}

void outcome_printer::append_text(std::string& out, const field_outcome& outcome) const {
  // The raw triple is what the module (or the tool in its place) answered.
  const bool answered = outcome.kind != outcome_kind::placeholder &&
                        outcome.kind != outcome_kind::refused_by_check &&
                        outcome.kind != outcome_kind::not_as_meant;
  // Tested before missing(), so raw mode prints the triple even for a missing value; the three
  // kinds without an answer fall through to the ordinary texts.
  if (settings_.raw && answered) {
    append_raw(out, outcome.status, outcome.value_bits, outcome.result_info);
  } else if (outcome.missing()) {
    out.append(settings_.missing_text);
  } else if (outcome.read()) {
    append_value(out, outcome.value_bits,
                 value_form{settings_.output_decimals, settings_.missing_text});
  } else {
    out.append(settings_.refused_text.value_or(settings_.missing_text));
  }
}

outcome_printer::shown_field outcome_printer::shown(std::string_view field,
                                                    hostsim::status status) {
  if (status == hostsim::status_code::invalid_source) {
    return {field, field_bytes::raw};
  }
  if (!to_utf8_) {
    return {field, field_bytes::utf8};
  }
  const encoding_converter::result converted = to_utf8_->convert(field);
  // When the conversion fails, the input's own bytes are shown instead, marked as raw.
  if (converted.status != hostsim::status_code::ok) {
    return {field, field_bytes::raw};
  }
  return {converted.text, field_bytes::utf8};
}

void outcome_printer::append_refusal(std::string& messages, const field_place& place,
                                     std::string_view field, const field_outcome& outcome,
                                     std::size_t whole_length) {
  // With a limit of 2 the third refusal of a chunk returns here, before any conversion or
  // formatting is done for it; 0 means no limit.
  if (settings_.max_messages != 0 && messages_shown_ >= settings_.max_messages) {
    return;
  }
  ++messages_shown_;
  if (whole_length != std::string_view::npos && whole_length > field.size()) {
    // Of a field too long to hold, a message shows the first bytes only.
    field = field.substr(0, kShownPrefixBytes);
  } else {
    // A whole_length no larger than the field means the field is complete, and npos tells the
    // later steps so.
    whole_length = std::string_view::npos;
  }
  if (outcome.kind == outcome_kind::not_as_meant) {
    detail_.assign(outcome.reason);
    if (outcome.lenient_read) {
      detail_.append("; --lenient reads ");
      // The shortest form is used whatever output_decimals says, so the message does not round the
      // number to the output's decimals.
      append_value(detail_, outcome.lenient_bits,
                   value_form{value_form::kShortest, "the missing value"});
    } else {
      detail_.append("; --lenient refuses it too (")
          .append(status_meaning(outcome.lenient_status))
          .push_back(')');
    }
    const auto [text, kind] = shown(field, hostsim::status_code::ok);
    diagnostic said = placed(diagnostic_kind::read_otherwise, place);
    said.reason = detail_;
    said.field = text;
    said.field_kind = kind;
    said.whole_length = whole_length;
    append_diagnostic(messages, said, settings_.diagnostics);
    return;
  }
  if (outcome.kind == outcome_kind::refused_by_check) {
    const auto [text, kind] = shown(field, hostsim::status_code::ok);
    // The diagnostic only views this text, so it is kept in a named string until the message is
    // written.
    const std::string reason = refusal_reason_text(outcome.kind, outcome.status, outcome.reason);
    diagnostic said = placed(diagnostic_kind::not_plain, place);
    said.reason = reason;
    said.field = text;
    said.field_kind = kind;
    said.whole_length = whole_length;
    append_diagnostic(messages, said, settings_.diagnostics);
    return;
  }
  // detail_ would otherwise still hold the words of an earlier message.
  detail_.clear();
  if (outcome.kind == outcome_kind::not_convertible) {
    detail_.append(input_encoding_).append(" to ").append(host_encoding_);
  } else if (outcome.kind == outcome_kind::too_long) {
    // For 70 bytes and a most_width of 64 this gives "70 bytes, the reader reads at most 64".
    detail_.append(std::to_string(outcome.bytes_to_read))
        .append(" bytes, the reader reads at most ")
        .append(std::to_string(settings_.most_width));
    // Tested first, so a field that was passed through never gets the advice about
    // --cut-long-fields.
    if (outcome.passed_through) {
      detail_.append(" (longer than a cell the tool holds: passed through as it came)");
    } else if (outcome.within_host_lengths) {
      detail_.append(" (--cut-long-fields hands it over as the host does)");
    }
  }
  const auto [text, kind] = shown(field, outcome.status);
  // A hint is looked for in UTF-8 text or in the raw bytes of an invalid_source field; a field
  // left raw by a failed conversion gets none.
  const std::string hint =
      kind == field_bytes::utf8 || outcome.status == hostsim::status_code::invalid_source
          ? refusal_hint(text, outcome.status,
                         hint_context{input_encoding_, host_encoding_, settings_.euro_sign})
          : std::string();
  diagnostic said = placed(diagnostic_kind::refused, place);
  said.status = outcome.status;
  said.detail = detail_;
  said.field = text;
  said.field_kind = kind;
  said.whole_length = whole_length;
  said.hint = hint;
  append_diagnostic(messages, said, settings_.diagnostics);
}

}  // namespace eurox
