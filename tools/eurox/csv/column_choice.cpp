/*
 * Turns the columns given by number into a set of 0-based columns to read, and into a message when
 * the widest record was too narrow for some of them. Both pass over choices given by name, and
 * both take the column a choice must reach from needed_width.
 */
#include "csv/column_choice.hpp"

#include <algorithm>
#include <string_view>

namespace eurox {
namespace {

// The last column a choice given by number needs a record to reach.
std::size_t needed_width(const column_choice& choice) noexcept {
  // "7" needs 7 columns and "4-19" needs 19, but "4-" needs only 4, since it takes whatever
  // follows.
  return choice.last == 0 || choice.last == column_choice::kLastColumn ? choice.number
                                                                       : choice.last;
}

}  // namespace

bool any_by_name(std::span<const column_choice> choices) noexcept {
  return std::any_of(choices.begin(), choices.end(),
                     [](const column_choice& s) { return s.by_name(); });
}

std::string choice_text(const column_choice& choice) {
  if (choice.by_name() || choice.is_range()) {
    return choice.name;
  }
  return std::to_string(choice.number);
}

std::string unreached_columns_message(std::span<const column_choice> choices, std::size_t widest) {
  std::string listed;
  std::size_t count = 0;
  bool range = false;
  for (const column_choice& choice : choices) {
    if (!choice.by_name() && needed_width(choice) > widest) {
      listed.append(listed.empty() ? "" : ", ").append(choice_text(choice));
      ++count;
      range = range || choice.is_range();
    }
  }
  if (listed.empty()) {
    return {};
  }
  // With a widest record of 5 cells, "7" alone gives "that column"; a range, even alone, or
  // several choices give "every column given".
  return "--columns " + listed + ": no record reached " +
         (count == 1 && !range ? "that column" : "every column given") + " (the widest had " +
         std::to_string(widest) + ")";
}

column_set numbered_columns(std::span<const column_choice> choices) {
  column_set set;
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      continue;
    }
    if (choice.last == column_choice::kLastColumn) {
      // Of several open ranges the one that starts first covers the others: "4-" and "9-" give 3.
      // kNone is the largest value, so the first open range replaces it.
      set.all_from = std::min(set.all_from, choice.number - 1);
      continue;
    }
    const std::size_t last = needed_width(choice);
    if (set.listed.size() < last) {
      set.listed.resize(last, false);
    }
    // "4-19" marks indexes 3 to 18. A range's last column must not lie before its first, or the
    // two ends of the fill would be reversed.
    std::fill(set.listed.begin() + static_cast<std::ptrdiff_t>(choice.number - 1),
              set.listed.begin() + static_cast<std::ptrdiff_t>(last), true);
  }
  return set;
}

}  // namespace eurox
