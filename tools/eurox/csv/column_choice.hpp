// A column the CSV mode reads: by its 1-based number, or by its header name,
// taken as typed (blanks inside a name belong to it).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace eurox {

struct column_choice {
  std::string name;        // empty for a column given by number
  std::size_t number = 0;  // 1-based; 0 for a column given by name

  bool by_name() const noexcept { return number == 0; }
  bool operator==(const column_choice&) const = default;
};

// True when any choice is a name, which needs --header.
bool any_by_name(std::span<const column_choice> choices) noexcept;

// Without a header: the message for columns given by number that no record
// reached, where the widest record had `widest` cells; empty when every
// column was reached.
std::string unreached_columns_message(std::span<const column_choice> choices, std::size_t widest);

// The columns given by number, by 0-based column (for a CSV input without
// header).
std::vector<bool> numbered_columns(std::span<const column_choice> choices);

}  // namespace eurox
