/*
 * Turns the values of --columns into one list of choices, in the order given and without repeats.
 * Each value is read from the front through a view that shrinks past every item and its comma. An
 * item that opens with a quote is unquoted and is always a name; any other is cut at the next
 * comma and sorted into number, range or name by its digits and first dash. The first bad item
 * throws usage_error, so a caller gets the whole list or none of it.
 */
#include "cli/column_list.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/ascii_text.hpp"
#include "common/tool_error.hpp"

namespace eurox {
namespace {

// Larger column numbers are no real file's: the bound keeps the arithmetic plain.
constexpr std::size_t kMostColumnNumber = 1'000'000;

// Empty text is no number, which makes "-5" a header name rather than a range without a start.
bool all_digits(std::string_view text) noexcept {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

std::size_t column_number(std::string_view digits) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Digits too many for size_t give an error from from_chars and end in the same message as
  // 1000001; 1000000 itself is still taken.
  if (error != std::errc{} || end != digits.data() + digits.size() || number > kMostColumnNumber) {
    throw usage_error("--columns: column number " + std::string(digits) + " is too large");
  }
  if (number == 0) {
    throw usage_error("--columns: column numbers start at 1");
  }
  return number;
}

column_choice parse_item(std::string_view item, std::string_view value) {
  if (item.empty()) {
    throw usage_error("--columns: an empty column in '" + std::string(value) +
                      "'; it takes numbers from 1, ranges such as 4-19 or 4- and header names, "
                      "separated by ','");
  }
  if (all_digits(item)) {
    return {{}, column_number(item), 0};
  }
  // "4-19", or "4-" to the last column.
  const std::size_t dash = item.find('-');
  const std::string_view first = item.substr(0, dash);
  const std::string_view last = dash == std::string_view::npos ? "" : item.substr(dash + 1);
  // Only the first dash splits, so "4-5-6" leaves "5-6" as its end, which is not all digits, and
  // the item is a name.
  if (dash == std::string_view::npos || !all_digits(first) ||
      (!last.empty() && !all_digits(last))) {
    return {std::string(item), 0, 0};
  }
  // The range keeps its text beside its bounds, so it can still be matched as a header name:
  // "4-19" becomes "4-19", 4 and 19.
  column_choice range{std::string(item), column_number(first), column_choice::kLastColumn};
  if (!last.empty()) {
    range.last = column_number(last);
    if (range.last < range.number) {
      throw usage_error("--columns: the range " + std::string(item) +
                        " ends before it begins; give it from the lower column, such as " +
                        std::string(last) + "-" + std::string(first));
    }
  }
  return range;
}

// A name quoted as a CSV cell is ("Saldo, EUR" or "Der ""Wert"""), at the
// start of `rest`: the name, and `rest` after it and its comma, `more` when
// there was one. Throws usage_error for a quote never closed, or text after
// the closing one.
std::string quoted_item(std::string_view& rest, bool& more, std::string_view value) {
  std::string name;
  // Starts at 1 to pass the opening quote.
  for (std::size_t at = 1;; ++at) {
    if (at >= rest.size()) {
      throw usage_error("--columns: the quote before '" + std::string(rest.substr(1)) + "' in '" +
                        std::string(value) +
                        "' is not closed; a name is quoted as a CSV cell is, with \"\" for a "
                        "quote inside");
    }
    if (rest[at] != '"') {
      name.push_back(rest[at]);
      continue;
    }
    // A doubled quote stands for one and must be tested before the closing quote, or "Der
    // ""Wert""" would end after the space.
    if (at + 1 < rest.size() && rest[at + 1] == '"') {
      name.push_back('"');
      ++at;
      continue;
    }
    const std::string_view after = rest.substr(at + 1);
    if (!after.empty() && after.front() != ',') {
      throw usage_error("--columns: '" + std::string(after.substr(0, after.find(','))) +
                        "' follows the quoted name \"" + name + "\" in '" + std::string(value) +
                        "'; put it inside the quotes, or a ',' between them");
    }
    // A comma with nothing after it still sets more, so the next round finds an empty item and
    // refuses "A", with its trailing comma.
    more = !after.empty();
    rest = more ? after.substr(1) : after;
    return name;
  }
}

}  // namespace

std::vector<column_choice> parse_column_choices(std::span<const std::string> values) {
  std::vector<column_choice> choices;
  for (const std::string& value : values) {
    std::string_view rest = value;
    while (true) {
      column_choice choice;
      bool more = true;
      if (!rest.empty() && rest.front() == '"') {
        // Quoted: a header name, whatever it holds (a ',', digits alone).
        choice = {quoted_item(rest, more, value), 0, 0};
        if (choice.name.empty()) {
          throw usage_error("--columns: an empty name in '" + std::string(value) +
                            "'; a quoted name holds at least one character");
        }
      } else {
        const std::size_t comma = rest.find(',');
        choice = parse_item(rest.substr(0, comma), value);
        more = comma != std::string_view::npos;
        rest.remove_prefix(more ? comma + 1 : rest.size());
      }
      // The first of equal choices keeps its place: 3,Betrag,3 gives 3 and Betrag.
      if (std::find(choices.begin(), choices.end(), choice) == choices.end()) {
        choices.push_back(std::move(choice));
      }
      if (!more) {
        break;
      }
    }
  }
  return choices;
}

}  // namespace eurox
