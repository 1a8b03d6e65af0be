// The plain European number that --strict accepts, checked before the module
// sees a field. The module itself is lenient: it drops '.' and blanks wherever
// they stand, so "-5.00" reads -500 and "31.12.2024" reads 31122024, and a
// trailing minus leaves the value positive. A plain number is
//
//   blanks, an optional euro sign, blanks,
//   an optional '-', '+' or '(' (then a closing ')' after the number), blanks,
//   digits, either not grouped, or grouped in threes by '.' ("1.234.567")
//   or by single blanks ("1 234 567"),
//   an optional ',' followed by decimals,
//   blanks and an optional '%', the ')' when '(' opened, blanks.
//
//   "€ 1.234,56"  "(99,95)"  "-0,5"  "+1,23"  "12,5 %"  "-123 456,78"   plain
//   "-5.00"       '.' not between groups of three digits
//   "0.123"       leading zero before '.'
//   "9,90-"       trailing minus
//   "1,234.56"    '.' after the decimal ','
//   "4.093,32 €"  euro sign after the number
//
// A field of blanks only is plain: it stays a missing value. A no-break
// space between digit groups is made a blank before the check (see
// blank_group_spaces), as the module reads it then.
//
// Without --strict, the same check counts the fields that a strict run would
// refuse although the module read them, so that a misread file is noticed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eurox {

// The euro sign as UTF-8, for fields checked as the input gave them.
inline constexpr std::string_view kEuroSignUtf8 = "\xE2\x82\xAC";

// What keeps `field` from being a plain European number, or nothing when it
// is one. `euro_sign` is the euro sign's bytes in the field's encoding
// (kEuroSignUtf8 for UTF-8 text, or the host's one byte for host text).
std::optional<std::string> plain_number_problem(std::string_view field,
                                                std::string_view euro_sign = kEuroSignUtf8);

// The same, where the module takes any of `euro_signs` (in the field's
// encoding) for the euro sign in front.
std::optional<std::string> plain_number_problem(std::string_view field,
                                                std::span<const std::string> euro_signs);

// Whether `field` is of the commonest plain forms: an optional euro sign,
// then an optional '-', '+' or '(', digits with '.' between groups of three,
// an optional ',' and decimals, an optional '%', the ')' to a '(', blanks
// where the whole form allows them, and nothing else. Every field it takes
// plain_number_problem takes too; a field it does not take may still be
// plain (digits grouped by blanks, a field of blanks).
bool is_bare_plain_number(std::string_view field,
                          std::string_view euro_sign = kEuroSignUtf8) noexcept;
bool is_bare_plain_number(std::string_view field, std::span<const std::string> euro_signs) noexcept;

// The bare form of the dot notation: the same with '.' and ',' the other way
// round ("€1,234.56", "(99.95)", "12.5 %").
bool is_bare_dot_number(std::string_view field, std::span<const std::string> euro_signs) noexcept;

// Most fields a run reads are of the bare form, which is told without the
// whole scan: it runs on every field read.
inline bool is_plain_number(std::string_view field, std::string_view euro_sign = kEuroSignUtf8) {
  return is_bare_plain_number(field, euro_sign) ||
         !plain_number_problem(field, euro_sign).has_value();
}

inline bool is_plain_number(std::string_view field, std::span<const std::string> euro_signs) {
  return is_bare_plain_number(field, euro_signs) ||
         !plain_number_problem(field, euro_signs).has_value();
}

}  // namespace eurox
