/*
 * Turns each field outcome into one JSON object on its own line. field, kept and passed_too_long
 * open the object with begin_object, which writes as far as the raw text, and then add the value
 * and the closing brace, so begin_object must always be followed by one of these endings. The
 * opening with the input's name is cached between calls, and messages go through the shared
 * printer, which counts them.
 */
#include "output/json_lines_sink.hpp"

#include <bit>
#include <cmath>

#include "common/decimal_text.hpp"
#include "common/hex_text.hpp"
#include "common/json_text.hpp"
#include "output/messages.hpp"
#include "output/value_format.hpp"

namespace eurox {

void json_lines_sink::begin_object(std::string& out, const field_place& place,
                                   std::string_view content, std::size_t whole_length,
                                   hostsim::status status) {
  // file_ is empty only before the first field; testing it matters when the first source name is
  // itself empty and so equals source_.
  if (file_.empty() || place.source != source_) {
    // The same for every field of an input: made once.
    source_.assign(place.source);
    file_.assign("{\"file\":");
    append_json_string(file_, place.source);
    file_.append(",\"line\":");
  }
  out.append(file_);
  append_decimal(out, place.line);
  if (place.column != 0) {
    out.append(",\"column\":");
    append_decimal(out, place.column);
  }
  out.append(",\"raw\":");
  // The shown text may be valid only until the next conversion, so it is written out at once.
  append_json_string(out, printer_.shown(content, status).text);
  // npos is larger than any size, so without the first test every whole field would get a length.
  if (whole_length != std::string_view::npos && whole_length > content.size()) {
    out.append(",\"length\":");
    append_decimal(out, whole_length);
  }
}

void json_lines_sink::end_refusal(std::string& out, const field_outcome& outcome) {
  out.append(",\"value\":null");
  const bool has_status =
      outcome.kind != outcome_kind::refused_by_check && outcome.kind != outcome_kind::not_as_meant;
  if (has_status) {
    out.append(",\"status\":\"");
    append_hex(out, outcome.status, 8);
    out.push_back('"');
  }
  out.append(",\"reason\":");
  append_json_string(out, refusal_reason_text(outcome.kind, outcome.status, outcome.reason));
  out.append("}\n");
}

void json_lines_sink::field(std::string& out, std::string& messages, const field_place& place,
                            std::string_view content, std::string_view raw,
                            const field_outcome& outcome, std::size_t whole_length) {
  static_cast<void>(raw);
  printer_.append_message(messages, place, content, outcome, whole_length);
  begin_object(out, place, content, whole_length, outcome.status);
  if (outcome.refused()) {
    end_refusal(out, outcome);
    return;
  }
  if (outcome.missing()) {
    out.append(",\"value\":null}\n");
    return;
  }
  // value_ is a reused buffer; the number goes there first because its text is searched for a
  // point below.
  value_.clear();
  append_value(value_, outcome.value_bits,
               value_form{printer_.settings().output_decimals, value_form{}.missing_text});
  out.append(",\"value\":");
  if (!std::isfinite(std::bit_cast<double>(outcome.value_bits))) {
    append_json_string(out, value_);  // "inf" or "nan", should the host give one: no JSON number
  } else {
    out.append(value_);
    // "-500" becomes "-500.0", while "1234.56" or a text with an exponent such as "1e+20" goes out
    // unchanged.
    if (value_.find_first_of(".e") == std::string::npos) {
      // A number without a point is an integer to many readers, and "-0"
      // a zero without its sign: with one, every reader takes the double.
      out.append(".0");
    }
  }
  out.append("}\n");
}

void json_lines_sink::kept(std::string& out, const field_place& place, std::string_view content,
                           std::size_t whole_length, std::string_view why) {
  begin_object(out, place, content, whole_length, hostsim::status_code::ok);
  out.append(",\"value\":null");
  if (!why.empty()) {
    out.append(",\"reason\":");
    append_json_string(out, why);
  }
  out.append("}\n");
}

void json_lines_sink::passed_too_long(std::string& out, std::string& messages,
                                      const field_place& place, std::string_view content,
                                      const field_outcome& outcome, std::size_t whole_length) {
  // The outcome is written as a refusal without asking refused(), so callers must pass one.
  printer_.append_message(messages, place, content, outcome, whole_length);
  begin_object(out, place, content, whole_length, outcome.status);
  end_refusal(out, outcome);
}

}  // namespace eurox
