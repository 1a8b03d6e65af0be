#include "field/plain_number_check.hpp"

#include <cstddef>

#include "common/ascii_text.hpp"
#include "common/utf8_decode.hpp"
#include "common/visible_text.hpp"
#include "field/bare_number_form.hpp"

namespace eurox {
namespace {

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Walks the field once, left to right; each step takes one part of the form.
// `Sign` is how the euro signs are held: std::string_view or std::string.
template <typename Sign>
class scanner {
 public:
  scanner(std::string_view field, std::span<const Sign> euro_signs)
      : field_(field), euro_(euro_signs) {}

  std::optional<std::string> problem() {
    skip_blanks();
    if (at_end()) {
      return std::nullopt;
    }
    if (take_euro_sign()) {
      skip_blanks();
      // Blanks are skipped first, so "€ €5" is refused like "€€5".
      if (euro_sign_here() != 0) {
        return "euro sign given twice";
      }
    }
    const bool parenthesis = peek() == '(';
    // '(' counts as a sign, so "(-5)" is refused as signed twice; `parenthesis` is kept for the
    // closing check below.
    const bool sign = parenthesis || peek() == '-' || peek() == '+';
    if (sign) {
      ++at_;
      skip_blanks();
      if (peek() == '-' || peek() == '(' || peek() == '+') {
        return "sign given twice";
      }
      if (euro_sign_here() != 0) {
        return "euro sign after the sign";
      }
    }
    if (auto wrong = integer_part()) {
      return wrong;
    }
    if (peek() == ',') {
      ++at_;
      if (digits() == 0) {
        return "',' without decimals";
      }
    }
    skip_blanks();
    if (peek() == '%') {
      ++at_;
      skip_blanks();
    }
    if (parenthesis) {
      if (peek() != ')') {
        return at_end() ? "'(' without ')'" : what_is_off();
      }
      ++at_;
      skip_blanks();
    }
    return at_end() ? std::nullopt : std::optional<std::string>(what_is_off());
  }

 private:
  std::optional<std::string> integer_part() {
    const std::size_t first_group_at = at_;
    const std::size_t first_group = digits();
    if (first_group == 0) {
      if (peek() == ',') {
        return "no digit before ','";
      }
      return at_end() ? "no digits" : what_is_off();
    }
    // Groups of three, all marked by '.' or all by one blank.
    char mark = 0;
    for (;;) {
      // The first mark settles the grouping. In "1.234 567" the blank is not taken after '.', the
      // loop ends, and problem() skips the blank and reports the 5 as "blank inside the number".
      if (peek() == '.' && mark != ' ') {
        ++at_;
        mark = '.';
        // digits() takes the whole run, so "12.3456" counts four and is refused here.
        if (digits() != 3) {
          return "'.' not between groups of three digits";
        }
      } else if (peek() == ' ' && mark != '.' && blank_group_follows()) {
        // Steps over the blank and its three digits, which blank_group_follows() has just checked.
        at_ += 4;
        mark = ' ';
      } else {
        break;
      }
    }
    // Judged after the loop, as a long first group is wrong only beside a mark: "1234" passes,
    // "1234.567" does not.
    if (mark == '.' && first_group > 3) {
      return "'.' not between groups of three digits";
    }
    if (mark == ' ' && first_group > 3) {
      return "blank inside the number";
    }
    if (mark != 0 && field_[first_group_at] == '0') {
      return mark == '.' ? "leading zero before '.'" : "leading zero before a group";
    }
    return std::nullopt;
  }

  // A blank, then exactly three digits.
  bool blank_group_follows() const {
    // The bounds test comes first, so no digit is read past the field. "12 %" and "1 2345" both
    // give false, and their blank is left to skip_blanks().
    const std::size_t end = at_ + 4;
    return end <= field_.size() && is_digit(field_[at_ + 1]) && is_digit(field_[at_ + 2]) &&
           is_digit(field_[at_ + 3]) && (end == field_.size() || !is_digit(field_[end]));
  }

  // Names what stands at the current place, where the form allows nothing.
  std::string what_is_off() {
    // Each caller tests at_end() first, so a byte does stand here.
    const char c = peek();
    if (c == '-') {
      return "trailing minus";
    }
    if (c == ')') {
      return "')' without '('";
    }
    if (c == '.') {
      return field_.substr(0, at_).find(',') != std::string_view::npos
                 ? "'.' after the decimal ','"
                 : "'.' not between groups of three digits";
    }
    if (c == ',') {
      return "more than one ','";
    }
    if (euro_sign_here() != 0) {
      return "euro sign after the number";
    }
    if ((is_digit(c) || c == '(') && at_ > 0 && field_[at_ - 1] == ' ') {
      return "blank inside the number";
    }
    if (is_letter(c)) {
      std::size_t end = at_;
      // Takes the whole run, so "12EUR" is reported with 'EUR' and not just its first letter.
      while (end < field_.size() && is_letter(field_[end])) {
        ++end;
      }
      return "letters '" + std::string(field_.substr(at_, end - at_)) + "' in the number";
    }
    const utf8_sequence sequence = decode_utf8(field_, at_);
    // A length of 0 means no sequence was decoded; one byte is then shown, so the message still
    // names something.
    const std::string shown =
        visible(field_.substr(at_, sequence.length == 0 ? 1 : sequence.length), field_bytes::utf8);
    if (sequence.length != 0 && is_invisible(sequence.code_point)) {
      return "invisible character " + shown + " in the number";
    }
    return "'" + shown + "' is not part of a plain number";
  }

  std::size_t digits() {
    const std::size_t from = at_;
    while (is_digit(peek())) {
      ++at_;
    }
    return at_ - from;
  }

  void skip_blanks() {
    while (peek() == ' ') {
      ++at_;
    }
  }

  // Looks at the first byte before comparing: this runs on every field read.
  bool starts_with(std::string_view text) const {
    // at_ never passes the field's end, so the subtraction cannot wrap; the empty test must
    // precede text[0].
    return !text.empty() && field_.size() - at_ >= text.size() && field_[at_] == text[0] &&
           field_.compare(at_, text.size(), text) == 0;
  }

  // The length of the euro sign at the current place, or 0.
  std::size_t euro_sign_here() const {
    for (const Sign& sign : euro_) {
      if (starts_with(sign)) {
        return sign.size();
      }
    }
    return 0;
  }

  bool take_euro_sign() {
    const std::size_t length = euro_sign_here();
    at_ += length;
    return length != 0;
  }

  bool at_end() const { return at_ == field_.size(); }
  // '\0' at the end stops digits() and skip_blanks() without a bounds test of their own. A real
  // NUL byte looks the same to peek(), so the end is decided by at_end() and such a byte is still
  // refused.
  char peek() const { return at_end() ? '\0' : field_[at_]; }

  std::string_view field_;
  std::span<const Sign> euro_;
  std::size_t at_ = 0;
};

}  // namespace

namespace {

const char* after_blanks(const char* p, const char* end) noexcept {
  while (p < end && *p == ' ') {
    ++p;
  }
  return p;
}

// The machine is a template argument: the European one, told for every
// field read, is inlined with its table's address known.
template <typename Sign, const bare_form::machine& form = bare_form::kMachine>
bool is_bare(std::string_view field, std::span<const Sign> euro_signs) noexcept {
  const char* const end = field.data() + field.size();
  if (!field.empty() && field.front() == ' ') {
    field.remove_prefix(static_cast<std::size_t>(after_blanks(field.data(), end) - field.data()));
  }
  for (const Sign& sign : euro_signs) {
    const std::string_view bytes = sign;
    // The first byte first: most fields open with a digit or a sign.
    if (!bytes.empty() && !field.empty() && field[0] == bytes[0] &&
        field.substr(0, bytes.size()) == bytes) {
      const char* const rest = after_blanks(field.data() + bytes.size(), end);
      if (bare_form::matches(std::string_view(rest, static_cast<std::size_t>(end - rest)), form)) {
        return true;
      }
    }
  }
  return bare_form::matches(field, form);
}

}  // namespace

bool is_bare_plain_number(std::string_view field, std::string_view euro_sign) noexcept {
  // One sign becomes an array of one, so both overloads share the same code; the array outlives
  // the call that views it.
  const std::string_view signs[] = {euro_sign};
  return is_bare<std::string_view>(field, signs);
}

bool is_bare_plain_number(std::string_view field,
                          std::span<const std::string> euro_signs) noexcept {
  return is_bare<std::string>(field, euro_signs);
}

bool is_bare_dot_number(std::string_view field, std::span<const std::string> euro_signs) noexcept {
  return is_bare<std::string, bare_form::kDotMachine>(field, euro_signs);
}

std::optional<std::string> plain_number_problem(std::string_view field,
                                                std::string_view euro_sign) {
  const std::string_view signs[] = {euro_sign};
  return scanner<std::string_view>(field, signs).problem();
}

std::optional<std::string> plain_number_problem(std::string_view field,
                                                std::span<const std::string> euro_signs) {
  return scanner<std::string>(field, euro_signs).problem();
}

}  // namespace eurox
