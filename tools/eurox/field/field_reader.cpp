#include "field/field_reader.hpp"

#include <limits>
#include <utility>

#include "common/ascii_text.hpp"
#include "common/visible_text.hpp"
#include "field/plain_number_check.hpp"
#include "output/messages.hpp"
#include "output/refusal_hint.hpp"

namespace eurox {
namespace {

constexpr std::size_t kLongestField = std::numeric_limits<std::int32_t>::max();

}  // namespace

field_reader::field_reader(hostsim::reader_routine routine, const read_settings& settings,
                           encoding_converter converter)
    : routine_(routine), settings_(settings), converter_(std::move(converter)) {
  call_.set_check_limits(settings_.check_limits);
  call_.set_decimals(settings_.decimals);
  euro_sign_ = settings_.euro_sign_utf8;
  encoding_converter to_host("UTF-8", converter_.to());
  if (const encoding_converter::result sign = to_host.convert(settings_.euro_sign_utf8);
      sign.status == hostsim::status_code::ok) {
    host_euro_sign_ = sign.text;
  }
  if (!names_utf8(converter_.from())) {
    to_utf8_ = std::make_unique<encoding_converter>(converter_.from(), "UTF-8");
    encoding_converter from_utf8("UTF-8", converter_.from());
    const encoding_converter::result euro = from_utf8.convert(settings_.euro_sign_utf8);
    if (euro.status == hostsim::status_code::ok) {
      euro_sign_ = euro.text;
    }
  }
}

std::size_t field_reader::bytes_read_from(std::string_view text) const noexcept {
  // The reader's window begins after a euro sign that leads the field
  // (blanks before it included); else at the field's first byte.
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') {
    ++first;
  }
  const std::string_view sign = host_euro_sign_;
  if (first < text.size() && !sign.empty() && text[first] == sign[0] &&
      text.substr(first).starts_with(sign)) {
    return text.size() - first - sign.size();
  }
  return text.size();
}

field_reader field_reader::twin() const {
  return field_reader(routine_, settings_, encoding_converter(converter_.from(), converter_.to()));
}

void field_reader::append_unread_text(std::string& out, hostsim::status status) const {
  if (settings_.raw) {
    append_raw(out, status, 0, 0);
  } else {
    out.append(settings_.missing_text);
  }
}

field_reader::shown_field field_reader::shown(std::string_view field, hostsim::status status) {
  if (status == hostsim::status_code::invalid_source) {
    return {field, field_bytes::raw};
  }
  if (!to_utf8_) {
    return {field, field_bytes::utf8};
  }
  const encoding_converter::result converted = to_utf8_->convert(field);
  if (converted.status != hostsim::status_code::ok) {
    return {field, field_bytes::raw};
  }
  return {converted.text, field_bytes::utf8};
}

void field_reader::append_refusal(std::string& messages, const field_place& place,
                                  hostsim::status status, std::string_view field,
                                  std::string_view detail) {
  const auto [shown_text, kind] = shown(field, status);
  const std::string_view shown = shown_text;
  const std::string hint =
      kind == field_bytes::utf8 || status == hostsim::status_code::invalid_source
          ? refusal_hint(shown, status, hint_context{converter_.from(), converter_.to()})
          : std::string();
  append_field_message(messages, place.source, place.line, status, shown, kind, detail, hint);
}

bool field_reader::read(std::string_view field, const field_place& place, std::string& out,
                        std::string& messages, chunk_totals& totals) {
  ++totals.fields;
  const encoding_converter::result converted = converter_.convert(field);
  if (converted.status != hostsim::status_code::ok) {
    append_unread_text(out, converted.status);
    const std::string detail = converter_.from() + " to " + converter_.to();
    append_refusal(messages, place, converted.status, field, detail);
    ++totals.refused;
    return false;
  }
  const std::string_view text = converted.text;
  if (settings_.strict) {
    if (const std::optional<std::string> problem = plain_number_problem(field, euro_sign_)) {
      out.append(settings_.missing_text);
      const auto [shown_text, kind] = shown(field, hostsim::status_code::ok);
      append_tool_refusal(messages, place.source, place.line,
                          "not a plain European number: " + *problem, shown_text, kind);
      ++totals.refused;
      return false;
    }
  }
  // With --check-limits the reader refuses a width above its maximum itself.
  const std::size_t to_read = bytes_read_from(text);
  const bool cut =
      !settings_.cut_long_fields && !settings_.check_limits && to_read > settings_.most_width &&
      settings_.width.value_or(kLongestField) > static_cast<std::int64_t>(settings_.most_width);
  if (cut || text.size() > kLongestField) {
    // Read from its first bytes only, the field would pass for another number;
    // a field beyond the host's lengths cannot be handed over at all.
    append_unread_text(out, hostsim::status_code::width_above_maximum);
    const std::string detail =
        std::to_string(to_read) + " bytes, the reader reads at most " +
        std::to_string(settings_.most_width) +
        (text.size() > kLongestField ? std::string()
                                     : " (--cut-long-fields hands it over as the host does)");
    append_refusal(messages, place, hostsim::status_code::width_above_maximum, field, detail);
    ++totals.refused;
    return false;
  }
  const auto length = static_cast<std::int32_t>(text.size());
  call_.set_input(text.data())
      .set_length(length)
      .set_width(settings_.width.value_or(length))
      .set_result_info(0)
      .set_value_bits(0);
  const hostsim::status status = call_.call(routine_);
  if (settings_.raw) {
    append_raw(out, status, call_.value_bits(), call_.result_info());
  } else if (status == hostsim::status_code::ok) {
    append_value(out, call_.value_bits(),
                 value_form{settings_.output_decimals, settings_.missing_text});
  } else {
    out.append(settings_.missing_text);
  }
  if (status != hostsim::status_code::ok) {
    append_refusal(messages, place, status, field, {});
    ++totals.refused;
    return false;
  }
  // Read, but perhaps not as meant: counted for the warning at the end. A
  // plain field costs one scan and no allocation.
  if (!settings_.strict && !is_plain_number(field, euro_sign_)) {
    ++totals.lenient;
  }
  return true;
}

}  // namespace eurox
