/*
 * Takes a field apart into one number and the signs around it, then writes the pieces back in a
 * fixed order as text for the module. A scan first cuts the field into parts; a second pass counts
 * them and gives up on a combination that is no form, before the output buffer is touched. The
 * number then goes through the path of its notation, which copies it or regroups it, or gives the
 * reason for a refusal. A refusal can leave half a number in the output buffer, so that text
 * counts only with the verdict rewritten.
 */
#include "field/number_form.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/ascii_text.hpp"

namespace eurox {
namespace {

// These reasons are constants, so a verdict that names one does not depend on the caller's reason
// buffer; the reasons put together further down live in that buffer.
constexpr std::string_view kApostropheInEuropean =
    "an apostrophe between digits groups thousands where '.' marks the decimals "
    "(--notation dot)";
constexpr std::string_view kTwoDots =
    "more than one '.': the European form groups thousands by '.'";
constexpr std::string_view kDate = "a date, not a number";
constexpr std::string_view kCommaAfterDot =
    "a ',' after the decimal '.': the European form, '.' groups thousands and ',' marks the "
    "decimals";
constexpr std::string_view kMarkInDecimals = "a group mark after the decimal '.'";
constexpr std::string_view kMixedMarks = "group marks of more than one kind";

enum class part_kind : std::uint8_t { body, minus, plus, open, close, percent, currency, dollar };

// A stretch of the field as byte offsets, `to` being one past its last byte. `currency` is filled
// only for the kind currency; a bare '$' has a kind of its own and carries none.
struct part {
  part_kind kind;
  std::size_t from;
  std::size_t to;
  currency_signs::found currency;
};

// A form has a number and at most six signs around it; a field of more
// parts is none.
constexpr std::size_t kMostParts = 8;

enum class mark_kind : std::uint8_t { none, comma, apostrophe, blank };

// Called only once a mark has been seen, so the default stands for a blank and never for none.
std::string_view mark_name(mark_kind kind) noexcept {
  switch (kind) {
    case mark_kind::comma:
      return "a ','";
    case mark_kind::apostrophe:
      return "an apostrophe";
    default:
      return "a blank";
  }
}

// The length of whichever of `texts` `field` holds at `at`, or 0.
std::size_t length_of_any(std::string_view field, std::size_t at,
                          const std::vector<std::string>& texts) noexcept {
  // The first match wins, not the longest, so the order of `texts` counts. An empty text is
  // skipped since it would match everywhere with length 0. `at` must not lie beyond the field's
  // end, where compare throws and noexcept would end the program.
  for (const std::string& text : texts) {
    if (!text.empty() && field.compare(at, text.size(), text) == 0) {
      return text.size();
    }
  }
  return 0;
}

bool is_exponent_letter(char c) noexcept {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// "31.12.2024", "1.1.24": two '.' between groups of one or two digits, and
// two or four digits after them.
bool is_date(std::string_view text) noexcept {
  // Only digit counts are looked at, so "99.99.24" passes too. That is enough here: the field is
  // refused either way, and the answer only chooses the wording. "1.234.567" has three digits in
  // its second group and is no date.
  std::array<std::size_t, 3> lengths{};
  std::size_t group = 0;
  for (const char c : text) {
    if (c == '.') {
      // Leaving at the third '.' also keeps `group` within the array.
      if (++group == lengths.size()) {
        return false;
      }
    } else if (is_digit(c)) {
      ++lengths[group];
    } else {
      return false;
    }
  }
  return group == 2 && lengths[0] >= 1 && lengths[0] <= 2 && lengths[1] >= 1 && lengths[1] <= 2 &&
         (lengths[2] == 2 || lengths[2] == 4);
}

// Serves one field: the parts pile up in the object, so read() is called once. It keeps a view and
// a reference, and both the field and the signs must outlive it.
class form_scanner {
 public:
  form_scanner(std::string_view field, const input_signs& signs) noexcept
      : field_(field), signs_(signs) {}

  form_reading read(notation written_in, std::string& out, std::string& reason_text) {
    if (!scan()) {
      return {};
    }
    const part* body = nullptr;
    const part* currency = nullptr;
    bool negative = false;
    bool dollar = false;
    bool after_body = false;
    std::size_t bodies = 0;
    std::size_t signs = 0;
    std::size_t opens = 0;
    std::size_t closes = 0;
    std::size_t percents = 0;
    std::size_t currencies = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const part& p = parts_[i];
      switch (p.kind) {
        case part_kind::body:
          ++bodies;
          body = &p;
          after_body = true;
          break;
        // A minus counts on either side of the number, so "1.234,56-" and "-1.234,56" give the
        // same text.
        case part_kind::minus:
          ++signs;
          negative = true;
          break;
        case part_kind::plus:
          // A '+' after the number is no sign any locale writes.
          if (after_body) {
            return {};
          }
          ++signs;
          break;
        case part_kind::open:
          if (after_body) {
            return {};
          }
          ++opens;
          break;
        case part_kind::close:
          if (!after_body) {
            return {};
          }
          ++closes;
          break;
        case part_kind::percent:
          ++percents;
          break;
        case part_kind::currency:
          ++currencies;
          currency = &p;
          break;
        case part_kind::dollar:
          ++currencies;
          dollar = true;
          break;
      }
    }
    // Parentheses already say minus, so a further sign beside them, as in "(-5)", makes the field
    // no form. Exactly one number also makes `body` non-null for what follows.
    if (bodies != 1 || signs > 1 || opens > 1 || opens != closes || (opens != 0 && signs != 0) ||
        percents > 1 || currencies > 1 || (percents != 0 && currencies != 0)) {
      return {};
    }
    out.clear();
    // The module drops '$' wherever it stands: it stays, as it was read before.
    if (dollar) {
      out.push_back('$');
    }
    // The sign goes in front wherever it stood, and a currency from the table is left out:
    // "(1.234,56 €)" becomes "-1.234,56".
    if (negative || opens != 0) {
      out.push_back('-');
    }
    const std::string_view problem = written_in == notation::dot
                                         ? dot_number(*body, out, reason_text)
                                         : european_number(*body, out);
    if (!problem.empty()) {
      return {form_reading::verdict::refused, problem};
    }
    // Judged after the number, so a fault in the number is the one reported. No reason is held in
    // `reason_text` by now, and it can be overwritten.
    if (currency != nullptr && !currency->currency.named) {
      return {form_reading::verdict::refused, other_currency(currency->currency, reason_text)};
    }
    // The percent sign moves to the end: "-%12,5" becomes "-12,5%".
    if (percents != 0) {
      out.push_back('%');
    }
    return {form_reading::verdict::rewritten, {}};
  }

 private:
  // Splits the field into its parts, blanks aside; false when anything in
  // it is no part of a form, or there are too many.
  bool scan() {
    // True until the first part is stored; blanks do not change it, but a sign such as '-' does.
    bool in_front = true;
    for (std::size_t at = 0; at < field_.size();) {
      if (const std::size_t blank = blank_at(at); blank != 0) {
        at += blank;
        continue;
      }
      // Tested after the blanks are skipped, so blanks behind the eighth part do no harm.
      if (count_ == parts_.size()) {
        return false;
      }
      part& p = parts_[count_++];
      p = {part_kind::body, at, at + 1, {}};
      const char c = field_[at];
      // A mark begins a number only with a digit right behind it, as in ",5"; otherwise it may
      // still belong to a currency sign.
      const bool mark_then_digit =
          (c == '.' || c == ',') && at + 1 < field_.size() && is_digit(field_[at + 1]);
      if (is_digit(c) || mark_then_digit) {
        p.to = body_end(at);
        // "5,-" is five whole units, not minus five: a number that ends in a
        // mark is no form.
        const char last = field_[p.to - 1];
        if (last == '.' || last == ',') {
          return false;
        }
      } else if (c == '-') {
        p.kind = part_kind::minus;
      } else if (const std::size_t minus = length_of_any(field_, at, signs_.minus_signs);
                 minus != 0) {
        p.kind = part_kind::minus;
        p.to = at + minus;
      } else if (c == '+') {
        p.kind = part_kind::plus;
      } else if (c == '(') {
        p.kind = part_kind::open;
      } else if (c == ')') {
        p.kind = part_kind::close;
      } else if (c == '%') {
        // The table is asked before the bare '$' below, so a sign of the table that begins with
        // '$' is taken whole.
        p.kind = part_kind::percent;
      } else if (const currency_signs::found sign = signs_.currencies.at(field_, at, in_front);
                 sign.length != 0) {
        p.kind = part_kind::currency;
        p.to = at + sign.length;
        p.currency = sign;
      } else if (c == '$') {
        p.kind = part_kind::dollar;
      } else {
        return false;
      }
      at = p.to;
      in_front = false;
    }
    return true;
  }

  std::size_t blank_at(std::size_t at) const noexcept {
    const char c = field_[at];
    if (c == ' ') {
      return 1;
    }
    // The table of first bytes spares most characters the search through the texts. The cast keeps
    // bytes from 0x80 up from becoming negative indexes where char is signed.
    return signs_.group_space_starts[static_cast<unsigned char>(c)]
               ? length_of_any(field_, at, signs_.group_spaces)
               : 0;
  }

  std::size_t apostrophe_at(std::size_t at) const noexcept {
    return field_[at] == '\'' ? 1 : length_of_any(field_, at, signs_.apostrophes);
  }

  // A blank or an apostrophe, that may stand between two digits of a number.
  std::size_t separator_at(std::size_t at) const noexcept {
    const std::size_t blank = blank_at(at);
    return blank != 0 ? blank : apostrophe_at(at);
  }

  // Where the number that begins at `at` ends: digits, '.', ',', one
  // separator between two digits, and an exponent after a digit.
  std::size_t body_end(std::size_t at) const noexcept {
    // The caller starts this on a digit or a mark, so the first turn moves on and `p - 1` below
    // stays inside the number.
    std::size_t p = at;
    while (p < field_.size()) {
      const char c = field_[p];
      if (is_digit(c) || c == '.' || c == ',') {
        ++p;
        continue;
      }
      if (!is_digit(field_[p - 1])) {
        break;
      }
      // Just one separator may stand between two digits: "12 34" is one number, while "12  34"
      // with two blanks ends at "12", and its second number makes the field no form.
      if (const std::size_t separator = separator_at(p);
          separator != 0 && p + separator < field_.size() && is_digit(field_[p + separator])) {
        p += separator;
        continue;
      }
      // Without a digit to follow, the letter is left to the scan, so "12EUR" ends at "12" and
      // "EUR" is looked up as a currency. Nothing continues a number after its exponent: "1E5,3"
      // yields two numbers.
      if (is_exponent_letter(c)) {
        std::size_t q = p + 1;
        if (q < field_.size() && (field_[q] == '+' || field_[q] == '-')) {
          ++q;
        }
        if (q < field_.size() && is_digit(field_[q])) {
          p = q;
          while (p < field_.size() && is_digit(field_[p])) {
            ++p;
          }
        }
      }
      break;
    }
    return p;
  }

  // Where the exponent of the number `body` begins, or its end.
  std::size_t exponent_at(const part& body) const noexcept {
    // Starts one byte in, as an exponent letter needs a digit before it.
    for (std::size_t p = body.from + 1; p < body.to; ++p) {
      if (is_exponent_letter(field_[p]) && is_digit(field_[p - 1])) {
        return p;
      }
    }
    return body.to;
  }

  // The number as it stands, blanks as 0x20; the misreading check judges it
  // after.
  std::string_view european_number(const part& body, std::string& out) const {
    // '+' and '-' occur inside a number only in its exponent, so they can be copied unexamined.
    // What is neither copied nor a blank must be an apostrophe, the one other separator body_end()
    // lets in.
    for (std::size_t p = body.from; p < body.to;) {
      const char c = field_[p];
      if (is_digit(c) || c == '.' || c == ',' || c == '+' || c == '-' || is_exponent_letter(c)) {
        out.push_back(c);
        ++p;
        continue;
      }
      if (const std::size_t blank = blank_at(p); blank != 0) {
        out.push_back(' ');
        p += blank;
        continue;
      }
      return kApostropheInEuropean;
    }
    return {};
  }

  // The number of the dot notation as digits, ',' and decimals, or why it is
  // none.
  std::string_view dot_number(const part& body, std::string& out, std::string& reason_text) const {
    // Example: "1,234.56" has its comma checked and dropped and gives "1234,56"; "12,34" is
    // refused, as its comma stands before two digits.
    const std::size_t exponent = exponent_at(body);
    const std::string_view mantissa = field_.substr(body.from, exponent - body.from);
    if (std::count(mantissa.begin(), mantissa.end(), '.') > 1) {
      return is_date(mantissa) ? kDate : kTwoDots;
    }
    mark_kind mark = mark_kind::none;
    std::size_t groups = 0;        // of the integer part, ended by a group mark
    std::size_t group_digits = 0;  // of the group being read
    char group_first = 0;
    bool decimals = false;
    // Judges the group that a mark or the integer part's end closes.
    const auto close_group = [&](bool last) -> std::string_view {
      // A number without group marks may have an integer part of any length, or none: ".5" gives
      // ",5".
      if (mark == mark_kind::none) {
        return {};
      }
      const bool comma = mark == mark_kind::comma;
      reason_text.assign(mark_name(mark));
      // The first group may have one to three digits and no leading 0, so "0,500" is refused
      // rather than read as 500. Each later group needs exactly three.
      if (groups == 0) {
        if (group_digits == 0) {
          return reason_text.append(" without a digit on each side is no group mark");
        }
        if (group_digits > 3) {
          return reason_text.append(" after more than three digits is no group mark");
        }
        if (group_digits == 1 && group_first == '0') {
          return reason_text.append(comma ? " after a lone 0 is a decimal comma, not a group mark"
                                          : " after a lone 0 is no group mark");
        }
        if (group_first == '0') {
          return reason_text.append(" after a leading 0 is no group mark");
        }
        return {};
      }
      if (group_digits == 3) {
        return {};
      }
      if (group_digits == 0) {
        return reason_text.append(" without a digit on each side is no group mark");
      }
      if (group_digits > 3) {
        return reason_text.append(" before more than three digits is no group mark");
      }
      // Only the last group of a number without a '.' can be meant as decimals; "1,23.45" and
      // "1,23,456" get the general wording below.
      if (last && comma && !decimals) {
        return reason_text.append(group_digits == 1
                                      ? " before one digit is a decimal comma, not a group mark"
                                      : " before two digits is a decimal comma, not a group mark");
      }
      return reason_text.append(" before fewer than three digits is no group mark");
    };
    std::size_t decimal_point = mantissa.size();
    for (std::size_t p = 0; p < mantissa.size();) {
      const char c = mantissa[p];
      if (is_digit(c)) {
        if (!decimals) {
          group_first = group_digits == 0 ? c : group_first;
          ++group_digits;
          out.push_back(c);
        }
        ++p;
        continue;
      }
      if (c == '.') {
        decimal_point = p;
        break;
      }
      // `p` counts within the mantissa, but the separator helpers look into the whole field.
      const std::size_t at = body.from + p;
      const mark_kind kind = c == ','            ? mark_kind::comma
                             : blank_at(at) != 0 ? mark_kind::blank
                                                 : mark_kind::apostrophe;
      // One kind of mark throughout: "1,234 567" is refused. Blanks of different widths count as
      // one kind.
      if (mark != mark_kind::none && kind != mark) {
        return kMixedMarks;
      }
      if (mark == mark_kind::none) {
        mark = kind;
      }
      if (const std::string_view problem = close_group(false); !problem.empty()) {
        return problem;
      }
      ++groups;
      group_digits = 0;
      p += c == ',' ? 1 : separator_at(at);
    }
    // Set before the last group is judged, since close_group() reads it to choose its wording.
    decimals = decimal_point < mantissa.size();
    if (const std::string_view problem = close_group(true); !problem.empty()) {
      return problem;
    }
    if (decimals) {
      out.push_back(',');
      // Past the decimal '.' only digits may follow: "1.234,56" is refused as the European form,
      // "1.234 567" for a group mark among decimals.
      for (std::size_t p = decimal_point + 1; p < mantissa.size(); ++p) {
        const char c = mantissa[p];
        if (!is_digit(c)) {
          return c == ',' ? kCommaAfterDot : kMarkInDecimals;
        }
        out.push_back(c);
      }
    }
    // The exponent is copied unchanged; without one this appends nothing.
    out.append(field_.substr(exponent, body.to - exponent));
    return {};
  }

  // "a currency other than the euro; --currency NOK, SEK or EEK reads it"
  std::string_view other_currency(const currency_signs::found& sign,
                                  std::string& reason_text) const {
    reason_text.assign("a currency other than ")
        .append(signs_.currencies.named_text())
        .append("; --currency ");
    // The codes are separated by single blanks, so the number of blanks is the index of the last
    // code. Three codes give "A, B or C"; a single one has index 0 and gets no joining word, as
    // that case is tested first.
    const std::string_view codes = sign.codes;
    const std::size_t count = static_cast<std::size_t>(std::count(codes.begin(), codes.end(), ' '));
    std::size_t index = 0;
    for (std::size_t from = 0; from < codes.size(); ++index) {
      const std::size_t end = std::min(codes.find(' ', from), codes.size());
      reason_text.append(index == 0       ? ""
                         : index == count ? " or "
                                          : ", ")
          .append(codes.substr(from, end - from));
      from = end + 1;
    }
    return reason_text.append(" reads it");
  }

  std::string_view field_;
  const input_signs& signs_;
  std::array<part, kMostParts> parts_{};
  std::size_t count_ = 0;
};

}  // namespace

form_reading read_number_form(std::string_view field, const input_signs& signs, notation written_in,
                              std::string& out, std::string& reason_text) {
  return form_scanner(field, signs).read(written_in, out, reason_text);
}

bool has_decimal_mark(std::string_view field) noexcept {
  return field.find_first_of(".,") != std::string_view::npos;
}

void swap_marks(std::string_view field, std::string& out) {
  out.assign(field);
  for (char& c : out) {
    // Both marks are exchanged in one pass, "1,234.5" to "1.234,5"; two replacements in turn would
    // merge them into one mark.
    c = c == '.' ? ',' : c == ',' ? '.' : c;
  }
}

}  // namespace eurox
