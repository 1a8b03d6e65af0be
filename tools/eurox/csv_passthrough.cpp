/*
 * Copies CSV bytes to the output and swaps the cells of chosen columns for the text a field reader
 * gives for them. feed and finish both go through pass, which lets the scanner report cells and
 * calls replace for the chosen ones. A cell cut off by the end of a feed waits in carry_ and is
 * scanned again with the next bytes, so finish has to come last to bring out the final cell.
 */
#include "csv_passthrough.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace eurox {
namespace {

constexpr char kQuote = '"';

}  // namespace

std::optional<std::size_t> column_number(std::string_view token) {
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
  // The whole token must be digits: 12 gives 12, while 12a, +3, 0, an empty token and a number too
  // large for size_t give nullopt.
  if (token.empty() || error != std::errc() || end != token.data() + token.size() || number == 0) {
    return std::nullopt;
  }
  return number;
}

csv_passthrough::csv_passthrough(field_reader& reader, const csv_settings& settings,
                                 std::string_view source)
    : reader_(reader), settings_(settings), source_(source), scanner_(settings.delimiter) {
  // Without a header there are no names to match, so each token must be a number, and a bad one
  // throws here.
  if (!settings_.header) {
    chosen_ = choose_columns(settings_.columns, {}, source_);
    columns_known_ = true;
  }
}

csv_passthrough::csv_passthrough(field_reader& reader, char delimiter,
                                 const std::vector<bool>& chosen, std::string_view source,
                                 std::uint64_t first_line)
    : reader_(reader),
      settings_{delimiter, false, {}},
      source_(source),
      scanner_(delimiter),
      line_(first_line),
      record_line_(first_line),
      chosen_(chosen),
      columns_known_(true) {}

std::vector<bool> choose_columns(const std::vector<std::string>& tokens,
                                 const std::vector<std::string>& header_names,
                                 std::string_view source) {
  std::vector<bool> chosen;
  for (const std::string& token : tokens) {
    std::optional<std::size_t> index;
    // The first of several equal names wins, and a name beats a number: with the header x;3 the
    // token 3 means index 1, not 2.
    for (std::size_t i = 0; i < header_names.size() && !index; ++i) {
      if (header_names[i] == token) {
        index = i;
      }
    }
    if (!index) {
      if (const std::optional<std::size_t> number = column_number(token)) {
        index = *number - 1;
      }
    }
    if (!index) {
      throw csv_input_error(std::string(source) + ": no column named \"" + token +
                            "\" in the header");
    }
    if (chosen.size() <= *index) {
      chosen.resize(*index + 1, false);
    }
    chosen[*index] = true;
  }
  return chosen;
}

std::size_t csv_passthrough::pass(std::string_view bytes, bool final, std::string& out,
                                  std::string& messages) {
  std::size_t written = 0;  // bytes before this are in `out`
  std::size_t counted = 0;  // line feeds before this are in line_
  const auto count_lines = [&](std::size_t upto) {
    line_ += static_cast<std::uint64_t>(
        std::count(bytes.begin() + static_cast<std::ptrdiff_t>(counted),
                   bytes.begin() + static_cast<std::ptrdiff_t>(upto), '\n'));
    counted = upto;
  };
  const std::size_t rest = scanner_.scan(bytes, final, [&](const csv_cell& cell) {
    if (cell.column == 0) {
      // Counting stops where the record starts, so line breaks inside its quoted cells do not
      // shift the line reported for it.
      count_lines(cell.start);
      record_line_ = line_;
    }
    // Header names are kept as copies because the header may span several feeds, and the scanned
    // bytes need not outlive one.
    if (!columns_known_) {
      header_names_.emplace_back(cell.content);
      out.append(bytes, written, cell.end - written);
      written = cell.end;
      if (cell.ended_by != cell_end::delimiter) {
        chosen_ = choose_columns(settings_.columns, header_names_, source_);
        columns_known_ = true;
        header_names_.clear();
      }
    } else if (selected(cell.column)) {
      out.append(bytes, written, cell.start - written);
      replace(cell, out, messages);
      written = cell.end;
    }
  });
  out.append(bytes, written, rest - written);
  // Line feeds from rest on stay uncounted, because the unfinished cell comes back at the start of
  // the next call.
  count_lines(rest);
  return rest;
}

void csv_passthrough::replace(const csv_cell& cell, std::string& out, std::string& messages) {
  cell_text_.clear();
  ++cells_read_;
  if (!reader_.read(cell.content, field_place{source_, record_line_}, cell_text_, messages)) {
    ++cells_refused_;
  }
  // With the delimiter ; the text 1.5 goes out bare, a;b becomes "a;b" and a"b becomes "a""b".
  if (cell_text_.find(settings_.delimiter) == std::string::npos &&
      cell_text_.find(kQuote) == std::string::npos) {
    out.append(cell_text_);
    return;
  }
  out.push_back(kQuote);
  for (char c : cell_text_) {
    if (c == kQuote) {
      out.push_back(kQuote);
    }
    out.push_back(c);
  }
  out.push_back(kQuote);
}

void csv_passthrough::feed(std::string_view bytes, std::string& out, std::string& messages) {
  if (carry_.empty()) {
    const std::size_t rest = pass(bytes, false, out, messages);
    carry_.assign(bytes.substr(rest));
    return;
  }
  carry_.append(bytes);
  const std::size_t rest = pass(carry_, false, out, messages);
  // Erased only after pass has returned, since the view it scans points into carry_.
  carry_.erase(0, rest);
}

void csv_passthrough::finish(std::string& out, std::string& messages) {
  const std::string last = std::move(carry_);
  carry_.clear();
  pass(last, true, out, messages);
}

}  // namespace eurox
