#include "output/json_lines_sink.hpp"

#include <charconv>

#include "common/hex_text.hpp"
#include "common/json_text.hpp"
#include "output/messages.hpp"
#include "output/value_format.hpp"

namespace eurox {
namespace {

constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;

void append_number(std::string& out, std::uint64_t number) {
  char text[20];
  const auto [end, error] = std::to_chars(text, text + sizeof text, number);
  static_cast<void>(error);  // cannot fail with this room
  out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace

void json_lines_sink::begin_object(std::string& out, const field_place& place,
                                   std::string_view content, std::size_t whole_length,
                                   hostsim::status status) {
  if (file_.empty() || place.source != source_) {
    // The same for every field of an input: made once.
    source_.assign(place.source);
    file_.assign("{\"file\":");
    append_json_string(file_, place.source);
    file_.append(",\"line\":");
  }
  out.append(file_);
  append_number(out, place.line);
  if (place.column != 0) {
    out.append(",\"column\":");
    append_number(out, place.column);
  }
  out.append(",\"raw\":");
  append_json_string(out, printer_.shown(content, status).text);
  if (whole_length != std::string_view::npos && whole_length > content.size()) {
    out.append(",\"length\":");
    append_number(out, whole_length);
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
  value_.clear();
  append_value(value_, outcome.value_bits,
               value_form{printer_.settings().output_decimals, value_form{}.missing_text});
  out.append(",\"value\":");
  if ((outcome.value_bits & kExponentBits) == kExponentBits) {
    append_json_string(out, value_);  // "inf" or "nan", should the host give one: no JSON number
  } else {
    out.append(value_);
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
  printer_.append_message(messages, place, content, outcome, whole_length);
  begin_object(out, place, content, whole_length, outcome.status);
  end_refusal(out, outcome);
}

}  // namespace eurox
