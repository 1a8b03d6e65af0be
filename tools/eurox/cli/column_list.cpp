#include "cli/column_list.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/tool_error.hpp"

namespace eurox {
namespace {

// Larger column numbers are no real file's: the bound keeps the arithmetic plain.
constexpr std::size_t kMostColumnNumber = 1'000'000;

column_choice parse_item(std::string_view item, std::string_view value) {
  if (item.empty()) {
    throw usage_error("--columns: an empty column in '" + std::string(value) +
                      "'; it takes numbers from 1 and header names, separated by ','");
  }
  if (!std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {std::string(item), 0};
  }
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
  if (error != std::errc{} || end != item.data() + item.size() || number > kMostColumnNumber) {
    throw usage_error("--columns: column number " + std::string(item) + " is too large");
  }
  if (number == 0) {
    throw usage_error("--columns: column numbers start at 1");
  }
  return {{}, number};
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
