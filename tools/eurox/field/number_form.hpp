// The forms Europe's locales write a number in, read by the checked reading
// for a field that is no plain European number: one number with its sign,
// parentheses, percent sign and currency, blanks of any kind (a space, a
// no-break, narrow no-break or thin space) between them and around them:
//
//   "4.934.595,18 €"  "€ 4.934.595,18"  "12,34 %"  "−4 678 921,50"  "(1.234,56 €)"
//   "-€ 12,50"  "€ -12,50"  "1.234,56-"  "kr −1 234,56"  "-%12,5"  "30,40 "
//
// The sign is '-' or U+2212 before or after the number, or '+' before it, or
// parentheses around it (and the currency); a currency sign stands before or
// after the number (see currency_signs). The field is put into the form the
// module reads as meant ("-4934595,18"), so that the module does the
// reading; a field of another shape is no form of this kind, and left to the
// rest of the checked reading.
//
// The notation says which mark is the decimal one:
//   european  ',' the decimals, '.' or blanks the thousands; the number is
//             handed on as it stands (the misreading check judges its '.')
//   dot       '.' the decimals, ',', an apostrophe (' or U+2019) or blanks the
//             thousands, in groups of three ("1’234.56", "1,234.56"); the
//             number is handed on as digits, ',' and the decimals
#pragma once

#include <string>
#include <string_view>

#include "field/checked_reading.hpp"

namespace eurox {

enum class notation { european, dot };

struct form_reading {
  enum class verdict {
    no_form,    // not one number with its signs: the rest of the reading decides
    rewritten,  // the text for the module is in `out`
    refused,    // a form, but not one to read: `reason`
  };
  verdict what = verdict::no_form;
  std::string_view reason;  // valid as long as the `reason_text` it may be in
};

// Reads `field` (in the input's encoding) as a form of a number. `out` and
// `reason_text` are the caller's buffers.
form_reading read_number_form(std::string_view field, const input_signs& signs, notation written_in,
                              std::string& out, std::string& reason_text);

// Whether `field` holds a '.' or a ','.
bool has_decimal_mark(std::string_view field) noexcept;

// `field` with every '.' a ',' and every ',' a '.', into `out`: a plain
// number of the dot notation becomes one of the European form.
void swap_marks(std::string_view field, std::string& out);

}  // namespace eurox
