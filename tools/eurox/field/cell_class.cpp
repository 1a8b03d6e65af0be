#include "field/cell_class.hpp"

#include "common/ascii_text.hpp"
#include "field/cell_notation.hpp"

namespace eurox {
namespace {

bool is_letter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of a currency at `text`'s start: the euro sign, '$', '£', or
// up to four letters (EUR, kr, CHF, zł's 'z' and its second byte aside).
std::size_t currency_at_start(std::string_view text) noexcept {
  if (text.starts_with("\xE2\x82\xAC") || text.starts_with("\xC2\xA3")) {
    return text.starts_with("\xE2") ? 3 : 2;
  }
  if (!text.empty() && text[0] == '$') {
    return 1;
  }
  std::size_t letters = 0;
  while (letters < text.size() && letters < 5 && is_letter(text[letters])) {
    ++letters;
  }
  return letters >= 2 && letters <= 4 ? letters : 0;
}

std::size_t currency_at_end(std::string_view text) noexcept {
  if (text.ends_with("\xE2\x82\xAC") || text.ends_with("\xC2\xA3")) {
    return text.ends_with("\xAC") ? 3 : 2;
  }
  if (!text.empty() && text.back() == '$') {
    return 1;
  }
  std::size_t letters = 0;
  while (letters < text.size() && letters < 5 && is_letter(text[text.size() - 1 - letters])) {
    ++letters;
  }
  // "2 500,00 kr", "12,50 EUR": letters after a blank or a digit.
  return letters >= 2 && letters <= 4 ? letters : 0;
}

std::string_view trimmed(std::string_view text) noexcept {
  // Blanks, and the no-break and narrow spaces Europe's locales write.
  for (;;) {
    const std::string_view before = text;
    text = trim_blanks(text);
    for (const std::string_view space : {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"}) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
      }
    }
    if (text == before) {
      return text;
    }
  }
}

}  // namespace

cell_class class_of_cell(std::string_view cell) noexcept {
  std::string_view text = trimmed(cell);
  if (text.empty()) {
    return cell_class::empty;
  }
  bool digit = false;
  for (const char c : text) {
    digit = digit || is_digit(c);
  }
  if (!digit) {
    return text.size() <= 3 ? cell_class::placeholder : cell_class::text;
  }
  // The signs around the number: a sign, parentheses, percent, a currency.
  bool signs = false;
  bool letters = false;  // a currency of letters
  for (bool changed = true; changed && !text.empty();) {
    changed = false;
    std::size_t cut = 0;
    if (text.front() == '(' && text.back() == ')') {
      text = text.substr(1, text.size() - 2);
      changed = signs = true;
    } else if (text.front() == '-' || text.front() == '+') {
      text.remove_prefix(1);
      changed = true;
    } else if (text.back() == '-' || text.back() == '%') {
      text.remove_suffix(1);
      changed = signs = true;
    } else if (text.starts_with("\xE2\x88\x92")) {
      text.remove_prefix(3);
      changed = true;
    } else if ((cut = currency_at_start(text)) != 0) {
      letters = letters || is_letter(text.front());
      text.remove_prefix(cut);
      changed = signs = true;
    } else if ((cut = currency_at_end(text)) != 0) {
      letters = letters || is_letter(text.back());
      text.remove_suffix(cut);
      changed = signs = true;
    }
    if (changed) {
      text = trimmed(text);
    }
  }
  if (text.empty() || !is_digit(text.front()) || !is_digit(text.back())) {
    return cell_class::text;
  }
  // What is left is digits, and marks or blanks between them.
  bool marks = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      continue;
    }
    if (c == '.' || c == ',' || c == '\'' || c == ' ') {
      marks = true;
      if (!is_digit(text[i + 1])) {
        return cell_class::text;
      }
      continue;
    }
    // U+2019, U+00A0, U+202F, U+2009 between digits.
    const std::string_view rest = text.substr(i);
    std::size_t length = 0;
    for (const std::string_view mark :
         {"\xE2\x80\x99", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"}) {
      if (rest.starts_with(mark)) {
        length = mark.size();
      }
    }
    if (length == 0 || !is_digit(text[i + length])) {
      return cell_class::text;
    }
    marks = true;
    i += length - 1;
  }
  if (!marks) {
    return signs ? cell_class::amount : cell_class::integer;
  }
  if (text.find_first_of(".,") == std::string_view::npos) {
    // Blank groups: "1 234" is an integer, "DE00 1234 5678" an account.
    const bool apostrophe = text.find('\'') != std::string_view::npos ||
                            text.find("\xE2\x80\x99") != std::string_view::npos;
    return letters               ? cell_class::text
           : signs || apostrophe ? cell_class::amount
                                 : cell_class::integer;
  }
  // "31.12.2024": a date.
  if (notation_of_cell(text) == cell_notation::either) {
    return cell_class::text;
  }
  return cell_class::amount;
}

}  // namespace eurox
