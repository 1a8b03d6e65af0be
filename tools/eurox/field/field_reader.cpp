#include "field/field_reader.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <span>
#include <utility>

#include "common/ascii_text.hpp"
#include "field/plain_number_check.hpp"
#include "hostsim/standard_numeric.hpp"

namespace eurox {
namespace {

constexpr std::size_t kLongestField = std::numeric_limits<std::int32_t>::max();

// `text` converted, or nothing when it has no form in the other encoding.
std::string converted(std::string_view text, const std::string& from, const std::string& to) {
  encoding_converter converter(from, to);
  const encoding_converter::result result = converter.convert(text);
  return result.status == hostsim::status_code::ok ? std::string(result.text) : std::string();
}

bool has_digit(std::string_view text) noexcept {
  // Through a lambda: handed is_digit's address, g++ 12 lays out the
  // registers of the reading it is inlined into worse, an instruction a field.
  return std::any_of(text.begin(), text.end(), [](char c) { return is_digit(c); });
}

// A field with a '.' or ',' that the dot notation cannot tell: handed over as
// it stands, the module would take its marks the European way.
constexpr std::string_view kNoDotNumber = "no number of the dot notation";

// `text`, typed as UTF-8, as the input writes it; nothing when it has no
// form there.
std::vector<std::string> in_input(std::initializer_list<const char*> texts,
                                  const std::string& input) {
  std::vector<std::string> found;
  for (const char* text : texts) {
    std::string converted_text = converted(text, "UTF-8", input);
    if (!converted_text.empty()) {
      found.push_back(std::move(converted_text));
    }
  }
  return found;
}

// The signs the checks look for, as the input writes them: every byte the
// module takes for the euro sign in front (the euro byte first), converted
// from the host's encoding, and the spaces that may group digits.
input_signs signs_in_input(const module_facts& facts, const std::string& input,
                           const std::string& host, std::span<const std::string> currencies) {
  input_signs signs;
  if (facts.euro_char) {
    signs.euro = converted(std::string(1, static_cast<char>(*facts.euro_char)), host, input);
    if (!signs.euro.empty()) {
      signs.euro_in_front.push_back(signs.euro);
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (!facts.takes_for_euro_sign(static_cast<unsigned char>(byte)) ||
        (facts.euro_char && byte == *facts.euro_char)) {
      continue;
    }
    std::string sign = converted(std::string(1, static_cast<char>(byte)), host, input);
    if (!sign.empty()) {
      signs.euro_in_front.push_back(std::move(sign));
    }
  }
  // U+00A0, U+202F, U+2009; U+2212; U+2019.
  signs.group_spaces = in_input({"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"}, input);
  signs.minus_signs = in_input({"\xE2\x88\x92"}, input);
  signs.apostrophes = in_input({"\xE2\x80\x99"}, input);
  signs.currencies = currency_signs(currencies, input, signs.euro, signs.euro_in_front);
  signs.mark_group_spaces();
  return signs;
}

}  // namespace

field_reader::field_reader(hostsim::reader_routine routine, const field_settings& settings,
                           encoding_converter converter)
    : routine_(routine),
      settings_(settings),
      path_(settings.reading == reading_mode::lenient  ? reading_path::lenient
            : settings.reading == reading_mode::strict ? reading_path::strict
            : settings.written_in == notation::dot     ? reading_path::checked_dot
                                                       : reading_path::checked),
      converter_(std::move(converter)) {
  call_.set_check_limits(settings_.check_limits);
  call_.set_decimals(settings_.decimals);
  // The checks look at the field as the input gave it.
  signs_ =
      signs_in_input(settings_.module, converter_.from(), converter_.to(), settings_.currencies);
  if (signs_.currencies.euro_named()) {
    plain_euro_signs_ = signs_.euro_in_front;
  }
  for (const std::string& text : settings_.placeholders) {
    std::string in_input = converted(text, "UTF-8", converter_.from());
    if (!in_input.empty()) {
      placeholders_.emplace_back(trim_blanks(in_input));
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
  if (first < text.size() &&
      settings_.module.takes_for_euro_sign(static_cast<unsigned char>(text[first]))) {
    return text.size() - first - 1;
  }
  return text.size();
}

bool field_reader::is_placeholder(std::string_view field) const noexcept {
  const std::string_view trimmed = trim_blanks(field);
  return std::find(placeholders_.begin(), placeholders_.end(), trimmed) != placeholders_.end();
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

field_outcome field_reader::read_by_module(std::string_view field, std::size_t whole_length) {
  if (whole_length != kWhole) {
    return read_first_bytes_by_module(field, whole_length);
  }
  field_outcome outcome;
  const encoding_converter::result converted = converter_.convert(field);
  if (converted.status != hostsim::status_code::ok) {
    outcome.kind = outcome_kind::not_convertible;
    outcome.status = converted.status;
    return outcome;
  }
  const std::string_view text = converted.text;
  // With --check-limits the reader refuses a width above its maximum itself.
  const std::size_t most = settings_.module.most_width;
  // What the reader reads is never more than the text: a text within its
  // most is read whole, and the window need not be found.
  const std::size_t to_read = text.size() > most ? bytes_read_from(text) : text.size();
  const bool cut = !settings_.cut_long_fields && !settings_.check_limits && to_read > most &&
                   settings_.width.value_or(kLongestField) > static_cast<std::int64_t>(most);
  if (cut || text.size() > kLongestField) {
    // Read from its first bytes only, the field would pass for another number;
    // a field beyond the host's lengths cannot be handed over at all.
    return too_long(to_read, text.size() <= kLongestField);
  }
  call_reader(text, settings_.width.value_or(static_cast<std::int32_t>(text.size())), outcome);
  return outcome;
}

field_outcome field_reader::read_first_bytes_by_module(std::string_view first_bytes,
                                                       std::size_t length) {
  field_outcome outcome;
  const bool within_host_lengths = length <= kLongestField;
  const std::size_t most = settings_.module.most_width;
  const bool cut = !settings_.cut_long_fields && !settings_.check_limits &&
                   settings_.width.value_or(kLongestField) > static_cast<std::int64_t>(most);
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
  return outcome;
}

field_outcome field_reader::not_as_meant(std::string_view reason, std::string_view field,
                                         const field_outcome* module_reading,
                                         std::size_t whole_length) {
  // The module's own reading, for the message: what --lenient would give.
  const field_outcome lenient =
      module_reading ? *module_reading : read_by_module(field, whole_length);
  field_outcome outcome;
  outcome.kind = outcome_kind::not_as_meant;
  outcome.reason = reason;
  outcome.lenient_read = lenient.read();
  outcome.lenient_bits = lenient.value_bits;
  outcome.lenient_status = lenient.status;
  return outcome;
}

field_outcome field_reader::read(std::string_view field) {
  if (!placeholders_.empty() && is_placeholder(field)) {
    field_outcome outcome;
    outcome.kind = outcome_kind::placeholder;
    outcome.value_bits = hostsim::kMissingValueBits;
    return outcome;
  }
  return read_as_meant(field, kWhole);
}

field_outcome field_reader::read_long(std::string_view first_bytes, std::size_t length) {
  return read_as_meant(first_bytes, length);
}

field_outcome field_reader::read_as_meant(std::string_view field, std::size_t whole_length) {
  // The default reading before the switch: it takes the most fields, and a
  // plain European number needs no rewrite and is never misread, one scan.
  if (path_ == reading_path::checked) [[likely]] {
    if (is_plain_number(field, plain_euro_signs_)) {
      return read_by_module(field, whole_length);
    }
    return read_checked_form(field, whole_length);
  }
  switch (path_) {
    case reading_path::lenient: {
      field_outcome outcome = read_by_module(field, whole_length);
      // Read, but perhaps not as meant: counted for the warning at the end.
      // A plain field costs one scan and no allocation.
      outcome.lenient = outcome.read() && !is_plain_number(field, signs_.euro_in_front);
      return outcome;
    }
    case reading_path::strict: {
      const std::string_view text =
          blank_group_spaces(field, signs_, rewritten_) ? std::string_view(rewritten_) : field;
      if (std::optional<std::string> problem = plain_number_problem(text, signs_.euro_in_front)) {
        reason_ = std::move(*problem);
        field_outcome outcome;
        outcome.kind = outcome_kind::refused_by_check;
        outcome.reason = reason_;
        return outcome;
      }
      return read_by_module(text, whole_length);
    }
    case reading_path::checked_dot:
      return read_dot(field, whole_length);
    case reading_path::checked:
      break;
  }
  return read_checked_form(field, whole_length);
}

field_outcome field_reader::read_dot(std::string_view field, std::size_t whole_length) {
  // The plain form with the marks the other way round: the marks swapped, it
  // is a plain European number.
  if (is_bare_dot_number(field, plain_euro_signs_)) {
    swap_marks(field, rewritten_);
    return read_by_module(rewritten_, whole_length);
  }
  return read_checked_form(field, whole_length);
}

field_outcome field_reader::read_checked_form(std::string_view field, std::size_t whole_length) {
  const form_reading form =
      read_number_form(field, signs_, settings_.written_in, rewritten_, reason_);
  if (form.what == form_reading::verdict::refused) {
    return not_as_meant(form.reason, field, nullptr, whole_length);
  }
  bool rewritten = form.what == form_reading::verdict::rewritten;
  if (!rewritten) {
    if (settings_.written_in == notation::dot && has_decimal_mark(field) && has_digit(field)) {
      return not_as_meant(kNoDotNumber, field, nullptr, whole_length);
    }
    // Of another shape: the module's to read, no-break spaces between digits
    // made blanks as before.
    rewritten = blank_group_spaces(field, signs_, rewritten_);
  }
  const std::string_view text = rewritten ? std::string_view(rewritten_) : field;
  const bool plain = rewritten && is_plain_number(text, plain_euro_signs_);
  if (!plain) {
    if (const std::string_view reason = misreading(text, signs_); !reason.empty()) {
      return not_as_meant(reason, field, nullptr, whole_length);
    }
  }
  field_outcome outcome = read_by_module(text, whole_length);
  if (!outcome.read()) {
    return outcome;
  }
  // The missing value from a field that is no blank ('.', '€', '$'): nothing
  // of it was read, and it is no placeholder named.
  if (outcome.value_bits == hostsim::kMissingValueBits && !trim_blanks(text).empty() &&
      !has_digit(text)) {
    return not_as_meant(kNoDigits, field, rewritten ? nullptr : &outcome, whole_length);
  }
  outcome.lenient = !plain;
  return outcome;
}

}  // namespace eurox
