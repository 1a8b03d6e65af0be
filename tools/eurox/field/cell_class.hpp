// What a CSV cell holds, from its text alone, for finding the columns to
// read and the header without --columns: an amount is a number with a
// decimal or group mark, a currency or a sign form around it ("-850,00",
// "€4,99", "(5,00)", "12.5 %", "1.234"); an integer has none ("0201", "2024",
// "-7"), and is left as it stands, as are dates, times, IBANs and text.
#pragma once

#include <cstdint>
#include <string_view>

namespace eurox {

enum class cell_class : std::uint8_t {
  empty,        // blanks only
  placeholder,  // no digit, at most three bytes: "-", ".", "x", "n/a"
  amount,
  integer,
  text,  // dates, times, names, identifiers, anything else
};

cell_class class_of_cell(std::string_view cell) noexcept;

}  // namespace eurox
