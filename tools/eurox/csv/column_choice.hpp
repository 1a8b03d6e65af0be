// A column the CSV mode reads: by its 1-based number, a range of numbers
// ("4-19", or "4-" to the last column), or by its header name, taken as
// typed (blanks inside a name belong to it).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace eurox {

struct column_choice {
  // A range's last column when it runs to the last column of the record (or
  // of the header, with one).
  static constexpr std::size_t kLastColumn = static_cast<std::size_t>(-1);

  // The header name; for a range the item as typed, which a header cell of
  // that name takes first.
  std::string name;
  std::size_t number = 0;  // 1-based, a range's first; 0 for a column given by name
  std::size_t last = 0;    // a range's last column (or kLastColumn); 0 for one column

  bool by_name() const noexcept { return number == 0; }
  bool is_range() const noexcept { return number != 0 && last != 0; }
  bool operator==(const column_choice&) const = default;
};

// The columns of a CSV input that are read, by 0-based column: those listed,
// and every column from `all_from` on (none when it is kNone).
struct column_set {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::vector<bool> listed;
  std::size_t all_from = kNone;

  bool contains(std::size_t column) const noexcept {
    return (column < listed.size() && listed[column]) || column >= all_from;
  }
  bool operator==(const column_set&) const = default;
};

// True when any choice is a name, which needs --header.
bool any_by_name(std::span<const column_choice> choices) noexcept;

// The item as the user typed it: "7", "4-19", "4-", "Betrag".
std::string choice_text(const column_choice& choice);

// Without a header: the message for columns given by number that no record
// reached, where the widest record had `widest` cells; empty when every
// column was reached. A range is unreached when its last column is, "4-"
// when its first is.
std::string unreached_columns_message(std::span<const column_choice> choices, std::size_t widest);

// The columns given by numbers and ranges (for a CSV input without header).
column_set numbered_columns(std::span<const column_choice> choices);

}  // namespace eurox
