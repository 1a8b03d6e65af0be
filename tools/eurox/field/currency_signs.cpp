/*
 * Collects currency symbols in the input's encoding and finds the sign at a given place in a
 * field. Construction runs in a fixed order: the named codes are settled first, because add()
 * stores with each symbol whether it is named, and finish() then sorts and indexes the list. After
 * that the lookups only read. Three-letter codes are not in the list: code_at() looks them up in
 * the currency table, and at() weighs its answer against the symbols.
 */
#include "field/currency_signs.hpp"

#include <algorithm>
#include <memory>

#include "common/ascii_text.hpp"
#include "field/currency_table.hpp"
#include "input/encoding_converter.hpp"

namespace eurox {
namespace {

// Bytes above 0x7F are no letters here, so the bytes of a multi-byte sign never count as a letter
// touching another.
bool is_ascii_letter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char ascii_upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The table's own view of `code`, or an empty one.
std::string_view table_code(std::string_view code) noexcept {
  // The search relies on the table being sorted. The view returned is the table's, not the
  // argument's, so code_at() may pass its local buffer.
  const std::span<const std::string_view> codes = currency_codes();
  const auto found = std::lower_bound(codes.begin(), codes.end(), code);
  return found != codes.end() && *found == code ? *found : std::string_view();
}

}  // namespace

currency_signs::currency_signs() : currency_signs({}, "UTF-8", "\xE2\x82\xAC", {}) {}

currency_signs::currency_signs(std::span<const std::string> named, std::string_view input_encoding,
                               std::string_view euro, std::span<const std::string> euro_in_front) {
  name(named);
  std::unique_ptr<encoding_converter> to_input;
  // The table is UTF-8 already, so to_input stays null for such input and the symbols are added as
  // they stand.
  if (!names_utf8(input_encoding)) {
    to_input = std::make_unique<encoding_converter>("UTF-8", input_encoding);
  }
  for (const currency_symbol& symbol : currency_symbols()) {
    // The euro sign is the module's, which follows the host's encoding.
    if (symbol.codes == kEuroCode) {
      continue;
    }
    if (!to_input) {
      add(std::string(symbol.text), symbol.codes, false);
      continue;
    }
    const encoding_converter::result converted = to_input->convert(symbol.text);
    if (converted.status == hostsim::status_code::ok) {
      add(std::string(converted.text), symbol.codes, false);
    }
  }
  // The same text may come again from euro_in_front; this entry, not bound to the front, lets at()
  // find the sign after a number too.
  add(std::string(euro), kEuroCode, false);
  for (const std::string& letter : euro_in_front) {
    add(letter, kEuroCode, true);
  }
  finish();
}

void currency_signs::name(std::span<const std::string> named) {
  for (const std::string& code : named) {
    const std::string_view known = table_code(code);
    if (!known.empty() && std::find(named_.begin(), named_.end(), known) == named_.end()) {
      named_.push_back(known);
    }
  }
  // Unknown codes and repeats were dropped above; if nothing is left, the euro is named.
  if (named_.empty()) {
    named_.push_back(table_code(kEuroCode));
    named_text_ = "the euro";
  } else {
    // Built before the sort, so the message keeps the order given: three codes read "SEK, NOK or
    // DKK".
    for (std::size_t i = 0; i < named_.size(); ++i) {
      named_text_.append(i == 0 ? "" : i + 1 == named_.size() ? " or " : ", ").append(named_[i]);
    }
  }
  // names_any() and code_at() search named_ by halves, so it must be sorted before either runs.
  std::sort(named_.begin(), named_.end());
  euro_named_ = std::binary_search(named_.begin(), named_.end(), kEuroCode);
}

bool currency_signs::names_any(std::string_view codes) const noexcept {
  for (std::size_t from = 0; from < codes.size();) {
    // The last code has no blank after it; min turns npos into the size. "SEK NOK" gives 0 to 3,
    // then 4 to 7.
    const std::size_t end = std::min(codes.find(' ', from), codes.size());
    if (std::binary_search(named_.begin(), named_.end(), codes.substr(from, end - from))) {
      return true;
    }
    from = end + 1;
  }
  return false;
}

void currency_signs::add(std::string text, std::string_view codes, bool in_front_only) {
  // A sign twice (the euro's in the table and the module's) does no harm:
  // the first found is taken.
  if (text.empty()) {
    return;
  }
  const bool named = names_any(codes);
  signs_.push_back({std::move(text), codes, named, in_front_only});
}

void currency_signs::finish() {
  // Longest first lets at() return its first match. The index below reads text[0], which exists
  // because add() drops empty texts.
  std::stable_sort(signs_.begin(), signs_.end(),
                   [](const sign& a, const sign& b) { return a.text.size() > b.text.size(); });
  for (const sign& s : signs_) {
    starts_[static_cast<unsigned char>(s.text[0])] = true;
  }
}

currency_signs::found currency_signs::code_at(std::string_view text,
                                              std::size_t at) const noexcept {
  // A fourth letter rules the code out, as in "EURO"; the letter before is at()'s to check.
  if (at + 3 > text.size() || (at + 3 < text.size() && is_ascii_letter(text[at + 3]))) {
    return {};
  }
  char code[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (!is_ascii_letter(text[at + i])) {
      return {};
    }
    code[i] = ascii_upper(text[at + i]);
  }
  const std::string_view known = table_code(std::string_view(code, 3));
  if (known.empty()) {
    return {};
  }
  return {3, std::binary_search(named_.begin(), named_.end(), known), known};
}

currency_signs::found currency_signs::at(std::string_view text, std::size_t at,
                                         bool in_front) const noexcept {
  if (at >= text.size()) {
    return {};
  }
  const char first = text[at];
  if (is_ascii_letter(first) && at > 0 && is_ascii_letter(text[at - 1])) {
    return {};
  }
  // The longest sign wins: a code, or a symbol that begins like one.
  const found code = is_ascii_letter(first) ? code_at(text, at) : found{};
  if (!starts_[static_cast<unsigned char>(first)]) {
    return code;
  }
  for (const sign& s : signs_) {
    const std::size_t end = at + s.text.size();
    // No later sign is longer, so none can beat the code; at equal length the code wins.
    if (s.text.size() <= code.length) {
      break;
    }
    if (s.text[0] != first || (s.in_front_only && !in_front) || end > text.size() ||
        text.compare(at, s.text.size(), s.text) != 0) {
      continue;
    }
    // A sign ending in a letter must not run into another, but a shorter one may still match, so
    // the search goes on.
    if (end < text.size() && is_ascii_letter(s.text.back()) && is_ascii_letter(text[end])) {
      continue;
    }
    return {s.text.size(), s.named, s.codes};
  }
  return code;
}

}  // namespace eurox
