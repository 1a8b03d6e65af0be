// The columns --columns asks for. Each value of the option is one
// comma-separated list, and the option may be given more than once:
// "--columns 3,Betrag --columns 'Saldo nach Buchung'". An item of digits only
// is a 1-based column number; digits, '-' and digits a range of them ("4-19"),
// and digits and '-' the columns from there to the last ("4-"); anything else
// a header name. With a header, a range is first looked for as a name. An item
// quoted as a CSV cell is ('"Saldo, EUR",3', '"Der ""Wert"""') is a header
// name, whatever it holds: a ',', digits alone.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "csv/column_choice.hpp"

namespace eurox {

// The choices of all values, in the order given, each column once. Throws
// usage_error with a message naming --columns for an empty item, a
// column number 0 or one too large, a range that ends before it begins.
std::vector<column_choice> parse_column_choices(std::span<const std::string> values);

}  // namespace eurox
