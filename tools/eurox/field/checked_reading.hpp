// The checked reading, the tool's default: what it does to a field's text
// before the module reads it. The module still does all the reading; this
// only puts forms whose meaning is clear into forms the module reads as
// meant (see number_form: a currency before or after the number, a trailing
// minus or U+2212, parentheses around a currency, blanks of any kind), and
// finds the fields the module would read as something else.
//
// Misreadings, found in a field of number characters only (digits, blanks,
// '.', ',', '+', '-', '(', ')', '$', '%', an exponent letter after a digit,
// a euro sign in front); every other field is the module's to read or refuse:
//   "1,234,567"   more than one ','
//   "1,234.56"    a ',' before a '.'
//   "370.00", "1.5", "0.123", "31.12.2024", "1234.567", "1."
//                 a '.' that is no group mark of the European form: one to
//                 three digits before the first '.' (not a lone 0), exactly
//                 three after each
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "field/currency_signs.hpp"

namespace eurox {

// The signs the checks look for, in the input's encoding.
struct input_signs {
  // What the module takes for the euro sign as a field's first non-blank
  // character (see module_facts::takes_for_euro_sign), each as the input
  // writes it.
  std::vector<std::string> euro_in_front;
  // The module's euro sign itself; empty when the input has no form of it.
  std::string euro;
  // The no-break, narrow no-break and thin space, those the input has: blanks
  // as the 0x20 is, and what groups digits in some locales.
  std::vector<std::string> group_spaces;
  // The first bytes of group_spaces, by byte value (see mark_group_spaces):
  // a field without any of them is not looked at further.
  std::array<bool, 256> group_space_starts{};

  // U+2212, the minus sign, where the input has it.
  std::vector<std::string> minus_signs;
  // U+2019, which groups thousands in the dot notation as ' does.
  std::vector<std::string> apostrophes;
  // The currencies' signs, and which of them are named.
  currency_signs currencies;

  // Sets group_space_starts from group_spaces.
  void mark_group_spaces() noexcept;
};

// The signs of a UTF-8 input for a host whose euro sign is U+20AC and that
// takes no letter for it; `named` as --currency names them.
input_signs utf8_signs(std::span<const std::string> named = {});

// The length of the euro sign that `text` begins with, or 0.
std::size_t euro_sign_length(std::string_view text, const input_signs& signs) noexcept;

// A group space between two digits becomes a blank. True when one did; the
// text is then in `out`.
bool blank_group_spaces(std::string_view field, const input_signs& signs, std::string& out);

// Why the module would read `text` (rewritten) as another number than it
// means, or empty.
std::string_view misreading(std::string_view text, const input_signs& signs);

// For a field that the module reads as the missing value although it is no
// blank: nothing in it to read.
inline constexpr std::string_view kNoDigits = "no digits to read";

}  // namespace eurox
