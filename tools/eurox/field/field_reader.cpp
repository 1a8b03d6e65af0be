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

field_outcome field_reader::too_long(std::size_t bytes_to_read,
                                     bool within_host_lengths) const noexcept {
  field_outcome outcome;
  outcome.kind = outcome_kind::too_long;
  outcome.status = hostsim::status_code::width_above_maximum;
  outcome.bytes_to_read = bytes_to_read;
  outcome.within_host_lengths = within_host_lengths;
  return outcome;
}

field_outcome field_reader::too_long_to_hold(std::size_t length) const noexcept {
  field_outcome outcome = too_long(length, false);
  outcome.passed_through = true;
  return outcome;
}

// Inline in read: it runs for every field.
[[gnu::always_inline]] inline void field_reader::call_reader(std::string_view text,
                                                             std::int32_t width,
                                                             field_outcome& outcome) {
  call_.set_input(text.data())
      .set_length(static_cast<std::int32_t>(text.size()))
      .set_width(width)
      .set_result_info(0)
      .set_value_bits(0);
  outcome.status = call_.call(routine_);
  outcome.value_bits = call_.value_bits();
  outcome.result_info = call_.result_info();
  if (outcome.status != hostsim::status_code::ok) {
    outcome.kind = outcome_kind::refused_by_module;
  }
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
    return too_long(to_read, text.size() <= kLongestField);
  }
  call_reader(text, settings_.width.value_or(static_cast<std::int32_t>(text.size())), outcome);
  if (outcome.kind != outcome_kind::value) {
    return outcome;
  }
  // Read, but perhaps not as meant: counted for the warning at the end. A
  // plain field costs one scan and no allocation.
  outcome.lenient = !settings_.strict && !is_plain_number(field, euro_sign_);
  return outcome;
}

field_outcome field_reader::read_long(std::string_view first_bytes, std::size_t length) {
  field_outcome outcome;
  if (settings_.strict) {
    if (std::optional<std::string> problem = plain_number_problem(first_bytes, euro_sign_)) {
      reason_ = std::move(*problem);
      outcome.kind = outcome_kind::refused_by_check;
      outcome.reason = reason_;
      return outcome;
    }
  }
  const bool within_host_lengths = length <= kLongestField;
  const bool cut =
      !settings_.cut_long_fields && !settings_.check_limits &&
      settings_.width.value_or(kLongestField) > static_cast<std::int64_t>(settings_.most_width);
  if (cut || !within_host_lengths) {
    return too_long(length, within_host_lengths);
  }
  // The reader looks at the first bytes only. A character the first bytes
  // cut through is left out.
  encoding_converter::result converted{hostsim::status_code::invalid_source, {}};
  for (std::size_t cut_off = 0; cut_off < 4 && cut_off < first_bytes.size(); ++cut_off) {
    converted = converter_.convert(first_bytes.substr(0, first_bytes.size() - cut_off));
    if (converted.status == hostsim::status_code::ok) {
      break;
    }
  }
  if (converted.status != hostsim::status_code::ok) {
    outcome.kind = outcome_kind::not_convertible;
    outcome.status = converted.status;
    return outcome;
  }
  call_reader(converted.text, settings_.width.value_or(static_cast<std::int32_t>(length)), outcome);
  if (outcome.kind == outcome_kind::value) {
    outcome.lenient = !settings_.strict && !is_plain_number(first_bytes, euro_sign_);
  }
  return outcome;
}

}  // namespace eurox
