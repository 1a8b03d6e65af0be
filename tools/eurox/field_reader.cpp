#include "field_reader.hpp"

#include <limits>
#include <utility>

#include "messages.hpp"
#include "value_format.hpp"

namespace eurox {
namespace {

constexpr std::size_t kLongestField = std::numeric_limits<std::int32_t>::max();

}  // namespace

field_reader::field_reader(hostsim::reader_routine routine, const read_settings& settings,
                           encoding_converter converter)
    : routine_(routine), settings_(settings), converter_(std::move(converter)) {
  // Set once for all fields; read() refills only what changes from one field to the next.
  call_.set_check_limits(settings_.check_limits);
  call_.set_decimals(settings_.decimals);
}

// The converter is built anew from its two encoding names, so the twin shares no conversion state
// with this reader.
field_reader field_reader::twin() const {
  return field_reader(routine_, settings_, encoding_converter(converter_.from(), converter_.to()));
}

bool field_reader::read(std::string_view field, const field_place& place, std::string& out,
                        std::string& messages) {
  const encoding_converter::result converted = converter_.convert(field);
  if (converted.status != hostsim::status_code::ok) {
    if (settings_.raw) {
      append_raw(out, converted.status, 0, 0);
    } else {
      append_unread(out);
    }
    const std::string detail = converter_.from() + " to " + converter_.to();
    append_field_message(messages, place.source, place.line, converted.status, field, detail);
    return false;
  }
  const std::string_view text = converted.text;
  if (text.size() > kLongestField) {
    // A host record cannot describe it; no status of the host's applies.
    append_unread(out);
    messages.append(place.source).append(":").append(std::to_string(place.line));
    messages.append(": field of ").append(std::to_string(text.size()));
    messages.append(" bytes is longer than a host field can be\n");
    return false;
  }
  const auto length = static_cast<std::int32_t>(text.size());
  // The record points at the converted text, which must stay unchanged until the call returns.
  // Without a set width, a 5-byte text gets length 5 and width 5. Result info and value bits are
  // zeroed so that raw output cannot show those of the field before.
  call_.set_input(text.data())
      .set_length(length)
      .set_width(settings_.width.value_or(length))
      .set_result_info(0)
      .set_value_bits(0);
  const hostsim::status status = call_.call(routine_);
  if (settings_.raw) {
    append_raw(out, status, call_.value_bits(), call_.result_info());
  } else if (status == hostsim::status_code::ok) {
    append_value(out, call_.value_bits());
  } else {
    append_unread(out);
  }
  if (status != hostsim::status_code::ok) {
    append_field_message(messages, place.source, place.line, status, field);
    return false;
  }
  return true;
}

}  // namespace eurox
