#include "field/field_reader.hpp"

#include <limits>
#include <utility>

#include "field/plain_number_check.hpp"

namespace eurox {
namespace {

constexpr std::size_t kLongestField = std::numeric_limits<std::int32_t>::max();

// `text` converted, or nothing when it has no form in the other encoding.
std::string converted(std::string_view text, const std::string& from, const std::string& to) {
  encoding_converter converter(from, to);
  const encoding_converter::result result = converter.convert(text);
  return result.status == hostsim::status_code::ok ? std::string(result.text) : std::string();
}

}  // namespace

field_reader::field_reader(hostsim::reader_routine routine, const field_settings& settings,
                           encoding_converter converter)
    : routine_(routine), settings_(settings), converter_(std::move(converter)) {
  call_.set_check_limits(settings_.check_limits);
  call_.set_decimals(settings_.decimals);
  host_euro_sign_ = settings_.host_euro_sign;
  // The checks look at the field as the input gave it.
  euro_sign_ = converted(host_euro_sign_, converter_.to(), converter_.from());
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

field_outcome field_reader::read(std::string_view field) {
  field_outcome outcome;
  const encoding_converter::result converted = converter_.convert(field);
  if (converted.status != hostsim::status_code::ok) {
    outcome.kind = outcome_kind::not_convertible;
    outcome.status = converted.status;
    return outcome;
  }
  const std::string_view text = converted.text;
  if (settings_.strict) {
    if (std::optional<std::string> problem = plain_number_problem(field, euro_sign_)) {
      reason_ = std::move(*problem);
      outcome.kind = outcome_kind::refused_by_check;
      outcome.reason = reason_;
      return outcome;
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
    outcome.kind = outcome_kind::too_long;
    outcome.status = hostsim::status_code::width_above_maximum;
    outcome.bytes_to_read = to_read;
    outcome.within_host_lengths = text.size() <= kLongestField;
    return outcome;
  }
  const auto length = static_cast<std::int32_t>(text.size());
  call_.set_input(text.data())
      .set_length(length)
      .set_width(settings_.width.value_or(length))
      .set_result_info(0)
      .set_value_bits(0);
  outcome.status = call_.call(routine_);
  outcome.value_bits = call_.value_bits();
  outcome.result_info = call_.result_info();
  if (outcome.status != hostsim::status_code::ok) {
    outcome.kind = outcome_kind::refused_by_module;
    return outcome;
  }
  // Read, but perhaps not as meant: counted for the warning at the end. A
  // plain field costs one scan and no allocation.
  outcome.lenient = !settings_.strict && !is_plain_number(field, euro_sign_);
  return outcome;
}

}  // namespace eurox
