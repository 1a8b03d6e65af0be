/*
 * Writes a field's outcome text to the output and its message to a separate string, quoting the
 * text if it holds the delimiter or a quote.
 */
#include "output/csv_printer.hpp"

namespace eurox {
namespace {

constexpr char kQuote = '"';

}  // namespace

void csv_printer::print(std::string& out, std::string& messages, const field_place& place,
                        std::string_view content, const field_outcome& outcome,
                        std::size_t whole_length) {
  // The buffer is reused between calls and append_text() only adds to it.
  text_.clear();
  printer_.append_text(text_, outcome);
  printer_.append_message(messages, place, content, outcome, whole_length);
  if (text_.find(delimiter_) == std::string::npos && text_.find(kQuote) == std::string::npos) {
    out.append(text_);
    return;
  }
  out.push_back(kQuote);
  for (char c : text_) {
    if (c == kQuote) {
      // A quote inside is doubled: a"b becomes "a""b".
      out.push_back(kQuote);
    }
    out.push_back(c);
  }
  out.push_back(kQuote);
}

}  // namespace eurox
