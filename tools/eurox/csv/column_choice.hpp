// The columns --columns asks for. Each value of the option is one
// comma-separated list, and the option may be given more than once:
// "--columns 3,Betrag --columns 'Saldo nach Buchung'". An item of digits only
// is a 1-based column number, anything else a header name, taken as typed
// (blanks inside a name belong to it).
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

// The choices of all values, in the order given, each column once. Throws
// usage_error with a message naming --columns for an empty item, a
// column number 0 or one too large.
std::vector<column_choice> parse_column_choices(std::span<const std::string> values);

// True when any choice is a name, which needs --header.
bool any_by_name(std::span<const column_choice> choices) noexcept;

// Without a header: the message for columns given by number that no record
// reached, where the widest record had `widest` cells; empty when every
// column was reached.
std::string unreached_columns_message(std::span<const column_choice> choices, std::size_t widest);

}  // namespace eurox
