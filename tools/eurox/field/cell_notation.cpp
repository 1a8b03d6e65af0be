#include "field/cell_notation.hpp"

#include "common/ascii_text.hpp"

namespace eurox {
namespace {

// "31.12.2024", "1.1.24", "2024.01.31": groups of digits between two '.'
// and nothing else.
bool is_dotted_date(std::string_view cell) noexcept {
  std::size_t groups[3] = {0, 0, 0};
  std::size_t group = 0;
  for (const char c : cell) {
    if (c == '.') {
      if (++group == 3) {
        return false;
      }
    } else if (is_digit(c)) {
      ++groups[group];
    } else {
      return false;
    }
  }
  return group == 2 && groups[0] != 0 && groups[1] != 0 && groups[1] <= 2 && groups[2] != 0 &&
         (groups[0] <= 2 || groups[0] == 4);
}

}  // namespace

cell_notation notation_of_cell(std::string_view cell) noexcept {
  const std::string_view text = trim_blanks(cell);
  if (is_dotted_date(text)) {
    return cell_notation::either;
  }
  // The marks that stand between two digits (or after the first one).
  std::size_t dots = 0;
  std::size_t commas = 0;
  std::size_t apostrophes = 0;
  char last_mark = 0;
  std::size_t digits_after_last = 0;
  std::size_t digits_before_first = 0;
  bool leading_zero = false;
  bool seen_digit = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      if (!seen_digit) {
        leading_zero = c == '0';
      }
      seen_digit = true;
      if (last_mark == 0) {
        ++digits_before_first;
      } else {
        ++digits_after_last;
      }
      continue;
    }
    const bool next_digit = i + 1 < text.size() && is_digit(text[i + 1]);
    if (!seen_digit || !next_digit) {
      continue;
    }
    if (c == '.' || c == ',') {
      // A group between two marks is three digits, or the text no number.
      if (last_mark != 0 && digits_after_last != 3) {
        return cell_notation::either;
      }
      (c == '.' ? dots : commas) += 1;
      last_mark = c;
      digits_after_last = 0;
    } else if (static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\'') {
      // Digits apart by another sign ("1,5\t2,5", "12-3,5"): no one number.
      return cell_notation::either;
    } else if (c == '\'' ||
               (c == '\x99' && i >= 2 && text[i - 2] == '\xE2' && text[i - 1] == '\x80')) {
      ++apostrophes;
    }
  }
  if (dots + commas == 0) {
    return apostrophes != 0 ? cell_notation::dot : cell_notation::either;
  }
  if (apostrophes != 0) {
    return cell_notation::dot;
  }
  if (dots != 0 && commas != 0) {
    return last_mark == ',' ? cell_notation::european : cell_notation::dot;
  }
  if (dots + commas > 1) {
    // Groups of one kind: "1.234.567" is European, "1,234,567" of the dot.
    return dots != 0 ? cell_notation::european : cell_notation::dot;
  }
  if (digits_after_last != 3) {
    return last_mark == ',' ? cell_notation::european : cell_notation::dot;
  }
  // One mark before three digits: a group after one to three digits, not
  // after a leading zero ("0.275" has its decimals).
  if (digits_before_first > 3 || (leading_zero && digits_before_first >= 1)) {
    return last_mark == ',' ? cell_notation::european : cell_notation::dot;
  }
  return cell_notation::ambiguous;
}

std::string_view notation_name(column_notation notation) noexcept {
  switch (notation) {
    case column_notation::european:
      return "european";
    case column_notation::dot:
      return "dot";
    case column_notation::mixed:
      return "mixed";
    case column_notation::undecided:
      break;
  }
  return "undecided";
}

}  // namespace eurox
