#include "output/csv_rewrite_sink.hpp"

#include <algorithm>

namespace eurox {
namespace {

constexpr char kQuote = '"';

}  // namespace

void csv_rewrite_sink::field(std::string& out, std::string& messages, const field_place& place,
                             std::string_view content, std::string_view cell,
                             const field_outcome& outcome, std::size_t whole_length) {
  printer_.append_message(messages, place, content, outcome, whole_length);
  const print_settings& settings = printer_.settings();
  if (outcome.refused() && !settings.raw && !settings.refused_text) {
    out.append(cell);
    return;
  }
  if (value_needs_no_quotes_ && !settings.raw && outcome.read() && !outcome.missing()) {
    printer_.append_text(out, outcome);  // most cells: digits, no quotes to look for
    return;
  }
  text_.clear();
  printer_.append_text(text_, outcome);
  // A plain loop: find_first_of searches the four bytes once per byte of the
  // text, which costs more than reading the number.
  const bool quoted = std::any_of(text_.begin(), text_.end(), [this](char c) {
    return c == delimiter_ || c == kQuote || c == '\r' || c == '\n';
  });
  if (!quoted) {
    out.append(text_);
    return;
  }
  out.push_back(kQuote);
  for (char c : text_) {
    if (c == kQuote) {
      out.push_back(kQuote);
    }
    out.push_back(c);
  }
  out.push_back(kQuote);
}

}  // namespace eurox
