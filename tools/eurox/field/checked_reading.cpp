/*
 * Explains why a text made of number characters does not follow the European notation, and turns
 * special group spaces between digits into plain blanks. misreading drops the blanks and euro sign
 * in front, checks the commas, then hands runs of digits and '.' to grouping_problem; the first
 * reason found is the one returned. The signs to look for come in an input_signs, whose first-byte
 * table has to be rebuilt by mark_group_spaces after group_spaces changes, since
 * blank_group_spaces consults that table first.
 */
#include "field/checked_reading.hpp"

#include <algorithm>
#include <cstddef>

#include "common/ascii_text.hpp"

namespace eurox {
namespace {

// The reasons are views of literals, so a returned one stays valid after the text it was found in
// is gone.
constexpr std::string_view kTwoCommas =
    "more than one ',': the English form groups thousands by ','";
constexpr std::string_view kCommaBeforeDot =
    "a ',' before a '.': the English form, ',' groups thousands and '.' marks the decimals";
constexpr std::string_view kDotBeforeOneDigit =
    "a '.' before one digit is a decimal point, not a group mark";
constexpr std::string_view kDotBeforeTwoDigits =
    "a '.' before two digits is a decimal point, not a group mark";
constexpr std::string_view kDotBeforeMoreDigits =
    "a '.' before more than three digits is no group mark";
constexpr std::string_view kShortInnerGroup =
    "a '.' before fewer than three digits is no group mark";
constexpr std::string_view kDotAfterLongGroup =
    "a '.' after more than three digits is no group mark";
constexpr std::string_view kDotAfterLoneZero =
    "a '.' after a lone 0 is a decimal point, not a group mark";
constexpr std::string_view kDotAfterLeadingZero = "a '.' after a leading 0 is no group mark";
constexpr std::string_view kDotWithoutDigits =
    "a '.' without a digit on each side is no group mark";
constexpr std::string_view kDate = "a date, not a number";

bool has_digit(std::string_view text) noexcept {
  return std::any_of(text.begin(), text.end(), is_digit);
}

std::size_t leading_blanks(std::string_view text) noexcept {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') {
    ++at;
  }
  return at;
}

// Why a run of digits and '.' holding a '.' is no European grouping, or empty.
std::string_view grouping_problem(std::string_view run) {
  // A '.' at either end or next to another leaves an empty group: "1..2" splits into "1", "" and
  // "2".
  std::vector<std::string_view> groups;
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = run.find('.', from);
    groups.push_back(run.substr(from, dot == std::string_view::npos ? run.npos : dot - from));
    if (dot == std::string_view::npos) {
      break;
    }
    from = dot + 1;
  }
  // Has to come first: the test for a leading 0 below reads groups[0][0].
  if (std::any_of(groups.begin(), groups.end(), [](std::string_view g) { return g.empty(); })) {
    return kDotWithoutDigits;
  }
  // Tested before the group lengths, or "31.12.2024" would be reported as having a short inner
  // group.
  if (groups.size() == 3 && groups[0].size() <= 2 && groups[1].size() <= 2 &&
      (groups[2].size() == 2 || groups[2].size() == 4)) {
    return kDate;
  }
  if (groups[0].size() > 3) {
    return kDotAfterLongGroup;
  }
  if (groups[0] == "0") {
    return kDotAfterLoneZero;
  }
  if (groups[0][0] == '0') {
    return kDotAfterLeadingZero;
  }
  for (std::size_t i = 1; i < groups.size(); ++i) {
    const std::size_t digits = groups[i].size();
    if (digits == 3) {
      continue;
    }
    if (digits > 3) {
      return kDotBeforeMoreDigits;
    }
    if (i + 1 < groups.size()) {
      return kShortInnerGroup;
    }
    // One or two digits are left here, and only in the last group: "1.234.5" gives the one-digit
    // reason, while "1.23.456" has already returned kShortInnerGroup.
    return digits == 1 ? kDotBeforeOneDigit : kDotBeforeTwoDigits;
  }
  return {};
}

// True when every byte of `body` is one a number is written with.
bool number_characters_only(std::string_view body) noexcept {
  // Goes by index because an exponent letter depends on the byte before it: "1E5" passes, "5 EUR"
  // fails at the 'E' after the blank.
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (is_digit(c)) {
      continue;
    }
    switch (c) {
      case ' ':
      case '.':
      case ',':
      case '+':
      case '-':
      case '(':
      case ')':
      case '$':
      case '%':
        continue;
      case 'E':
      case 'e':
      case 'D':
      case 'd':
        // An exponent, as the host's reader takes it after digits.
        if (i > 0 && is_digit(body[i - 1])) {
          continue;
        }
        return false;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

void input_signs::mark_group_spaces() noexcept {
  group_space_starts.fill(false);
  for (const std::string& space : group_spaces) {
    // An empty entry has no first byte and would mark the zero byte instead.
    if (!space.empty()) {
      group_space_starts[static_cast<unsigned char>(space[0])] = true;
    }
  }
}

input_signs utf8_signs(std::span<const std::string> named) {
  input_signs signs;
  // Set before euro_in_front and currency_signs, which both take it.
  signs.euro = "\xE2\x82\xAC";
  signs.euro_in_front = {signs.euro};
  signs.group_spaces = {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};
  signs.minus_signs = {"\xE2\x88\x92"};
  signs.apostrophes = {"\xE2\x80\x99"};
  signs.currencies = currency_signs(named, "UTF-8", signs.euro, {});
  signs.mark_group_spaces();
  return signs;
}

std::size_t euro_sign_length(std::string_view text, const input_signs& signs) noexcept {
  for (const std::string& sign : signs.euro_in_front) {
    // An empty sign would match every text and end the search with length 0.
    if (!sign.empty() && text.starts_with(sign)) {
      return sign.size();
    }
  }
  return 0;
}

// Returns false and leaves `out` as it was when there is nothing to replace. `field` must not view
// `out`, which is cleared before the copying starts.
bool blank_group_spaces(std::string_view field, const input_signs& signs, std::string& out) {
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t at = 1; at + 1 < field.size(); ++at) {
    // The table only rules bytes out: a marked first byte can also begin other characters, so the
    // whole sequence is compared below.
    if (!signs.group_space_starts[static_cast<unsigned char>(field[at])] ||
        !is_digit(field[at - 1])) {
      continue;
    }
    for (const std::string& space : signs.group_spaces) {
      const std::size_t after = at + space.size();
      if (space.empty() || field[at] != space[0] || after >= field.size() ||
          !is_digit(field[after]) || field.compare(at, space.size(), space) != 0) {
        continue;
      }
      if (!changed) {
        out.clear();
        changed = true;
      }
      // `copied` is where the input not yet in `out` begins. For "1\xC2\xA0234", at is 1 and after
      // is 3: "1" and a blank are written, and the tail "234" follows after the loop.
      out.append(field, copied, at - copied).push_back(' ');
      copied = after;
      at = after - 1;
      break;
    }
  }
  if (changed) {
    out.append(field, copied);
  }
  return changed;
}

std::string_view misreading(std::string_view text, const input_signs& signs) {
  std::string_view body = text.substr(leading_blanks(text));
  body.remove_prefix(euro_sign_length(body, signs));
  // An empty result is therefore no proof of a valid number: "-", "." and "5 EUR" also end here
  // without a reason.
  if (!number_characters_only(body) || !has_digit(body)) {
    return {};
  }
  const std::size_t comma = body.find(',');
  if (comma != std::string_view::npos) {
    // Comes before the '.' test, so "1,234,567.89" is reported for its two commas and "1,234.56"
    // for the ',' before the '.'.
    if (body.find(',', comma + 1) != std::string_view::npos) {
      return kTwoCommas;
    }
    if (body.find('.', comma + 1) != std::string_view::npos) {
      return kCommaBeforeDot;
    }
  }
  // Every run of digits and '.' that holds a '.'.
  for (std::size_t at = 0; at < body.size();) {
    if (!is_digit(body[at]) && body[at] != '.') {
      ++at;
      continue;
    }
    std::size_t end = at;
    bool dot = false;
    // Takes at least the byte at `at`, so the outer loop always advances. A run may begin with
    // '.': ".5" is reported as lacking a digit on one side.
    while (end < body.size() && (is_digit(body[end]) || body[end] == '.')) {
      dot |= body[end] == '.';
      ++end;
    }
    if (dot) {
      if (const std::string_view problem = grouping_problem(body.substr(at, end - at));
          !problem.empty()) {
        return problem;
      }
    }
    at = end;
  }
  return {};
}

}  // namespace eurox
