// The bare form of a plain European number after its euro sign, told in one
// pass of a state machine: each byte's class and the state pick the next
// state from a table, so that no branch depends on where a run of digits
// ends (the scan of digit runs it replaces mispredicted at every run's end);
// the loop's only other branch is its way out at the first byte the form
// cannot take. The form, a blank being ' ':
//
//   ['(' | '-' | '+', blanks]  first group  ('.' and three digits)*
//   [',' and digits]  [blanks ['%' blanks]]  and after '(': ')' blanks
//
// where a first group that a '.' follows has one to three digits and does not
// begin with '0'. The dot notation's bare form is the same with '.' and ','
// the other way round: kDotMachine.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/ascii_text.hpp"

namespace eurox::bare_form {

enum byte_class : std::uint8_t {
  zero,
  digit,  // 1 to 9
  dot,
  comma,
  blank,
  percent,
  open,
  close,
  sign,  // '-' or '+'
  other,
  kClasses
};

// Every state but the first and the last two stands twice: as it is, and
// kParenthesis further on after a '(' in front.
enum state : std::uint8_t {
  start,
  after_sign,  // '-', '+' or '(', and the blanks after it
  first_1,     // the first group's digits, the first not '0'
  first_2,
  first_3,
  zero_1,  // the first group's digits, the first '0'
  zero_2,
  zero_3,
  first_long,  // four digits or more: no '.' may follow
  group_0,     // digits after a '.'
  group_1,
  group_2,
  group_3,
  comma_0,  // ',' and no decimal yet
  decimals,
  trailing_blank,  // blanks after the number
  after_percent,
  kParenthesis,
  closed = 2 * kParenthesis,  // ')' and the blanks after it
  rejected,
  kStates
};

constexpr byte_class class_of(unsigned char c) noexcept {
  if (is_digit(static_cast<char>(c))) {
    return c == '0' ? zero : digit;
  }
  switch (c) {
    case '.':
      return dot;
    case ',':
      return comma;
    case ' ':
      return blank;
    case '%':
      return percent;
    case '(':
      return open;
    case ')':
      return close;
    case '-':
    case '+':
      return sign;
    default:
      return other;
  }
}

// What may end the number: blanks, '%', or after '(' the ')'.
constexpr std::uint8_t after_number(std::uint8_t base, byte_class c) noexcept {
  switch (c) {
    case blank:
      return base + trailing_blank;
    case percent:
      return base + after_percent;
    case close:
      return base == kParenthesis ? std::uint8_t{closed} : std::uint8_t{rejected};
    default:
      return rejected;
  }
}

constexpr std::uint8_t step(std::uint8_t s, byte_class c) noexcept {
  if (s == rejected || s == closed) {
    return s == closed && c == blank ? std::uint8_t{closed} : std::uint8_t{rejected};
  }
  if (s == start) {
    switch (c) {
      case open:
        return kParenthesis + after_sign;
      case sign:
        return after_sign;
      case zero:
        return zero_1;
      case digit:
        return first_1;
      default:
        return rejected;
    }
  }
  const std::uint8_t base = s >= kParenthesis ? kParenthesis : 0;
  const bool any_digit = c == zero || c == digit;
  const bool closes = c == close && base == kParenthesis;
  switch (static_cast<state>(s - base)) {
    case after_sign:
      if (c == blank) {
        return s;
      }
      return c == zero ? base + zero_1 : c == digit ? base + first_1 : std::uint8_t{rejected};
    case first_1:
    case first_2:
    case zero_1:
    case zero_2:
      if (any_digit) {
        return s + 1;
      }
      break;
    case first_3:
    case zero_3:
    case first_long:
      if (any_digit) {
        return base + first_long;
      }
      break;
    case group_0:
    case group_1:
    case group_2:
      return any_digit ? s + 1 : std::uint8_t{rejected};
    case group_3:
      if (any_digit) {
        return rejected;
      }
      break;
    case comma_0:
      return any_digit ? base + decimals : std::uint8_t{rejected};
    case decimals:
      return any_digit ? s : after_number(base, c);
    case trailing_blank:
      if (c == blank) {
        return s;
      }
      return c == percent ? base + after_percent
             : closes     ? std::uint8_t{closed}
                          : std::uint8_t{rejected};
    case after_percent:
      return c == blank ? s : closes ? std::uint8_t{closed} : std::uint8_t{rejected};
    default:
      return rejected;
  }
  // After a whole group of digits (the first, or one after a '.').
  const state group = static_cast<state>(s - base);
  if (c == dot) {
    const bool may_be_grouped =
        group == first_1 || group == first_2 || group == first_3 || group == group_3;
    return may_be_grouped ? base + group_0 : std::uint8_t{rejected};
  }
  if (c == comma) {
    return base + comma_0;
  }
  return after_number(base, c);
}

// Whether a field may end in the state.
constexpr bool ends_well(std::uint8_t s) noexcept {
  if (s == closed) {
    return true;
  }
  switch (static_cast<state>(s)) {
    case first_1:
    case first_2:
    case first_3:
    case zero_1:
    case zero_2:
    case zero_3:
    case first_long:
    case group_3:
    case decimals:
    case trailing_blank:
    case after_percent:
      return true;
    default:
      return false;
  }
}

struct machine {
  std::array<std::uint8_t, 256> classes{};
  std::array<std::array<std::uint8_t, kClasses>, kStates> next{};
  std::array<bool, kStates> accepting{};
};

constexpr machine make_machine(bool dot_notation) noexcept {
  machine m;
  for (int c = 0; c < 256; ++c) {
    m.classes[c] = class_of(static_cast<unsigned char>(c));
  }
  if (dot_notation) {
    m.classes['.'] = comma;
    m.classes[','] = dot;
  }
  for (std::uint8_t s = 0; s < kStates; ++s) {
    for (std::uint8_t c = 0; c < kClasses; ++c) {
      m.next[s][c] = step(s, static_cast<byte_class>(c));
    }
    m.accepting[s] = ends_well(s);
  }
  return m;
}

inline constexpr machine kMachine = make_machine(false);
inline constexpr machine kDotMachine = make_machine(true);

inline bool matches(std::string_view field, const machine& form = kMachine) noexcept {
  std::uint8_t s = start;
  for (const char c : field) {
    s = form.next[s][form.classes[static_cast<unsigned char>(c)]];
    if (s == rejected) {
      return false;
    }
  }
  return form.accepting[s];
}

}  // namespace eurox::bare_form
