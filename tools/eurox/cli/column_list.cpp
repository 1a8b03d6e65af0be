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

bool all_digits(std::string_view text) noexcept {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

std::size_t column_number(std::string_view digits) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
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
  if (dash == std::string_view::npos || !all_digits(first) ||
      (!last.empty() && !all_digits(last))) {
    return {std::string(item), 0, 0};
  }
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

}  // namespace

std::vector<column_choice> parse_column_choices(std::span<const std::string> values) {
  std::vector<column_choice> choices;
  for (const std::string& value : values) {
    std::string_view rest = value;
    while (true) {
      const std::size_t comma = rest.find(',');
      column_choice choice = parse_item(rest.substr(0, comma), value);
      if (std::find(choices.begin(), choices.end(), choice) == choices.end()) {
        choices.push_back(std::move(choice));
      }
      if (comma == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(comma + 1);
    }
  }
  return choices;
}

}  // namespace eurox
