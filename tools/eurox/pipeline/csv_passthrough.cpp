#include "pipeline/csv_passthrough.hpp"

#include <algorithm>
#include <utility>

#include "output/messages.hpp"

namespace eurox {

csv_passthrough::csv_passthrough(field_reader& reader, outcome_printer& printer, char delimiter,
                                 const std::vector<bool>& chosen, std::string_view source,
                                 std::uint64_t first_line)
    : reader_(reader),
      printer_(printer, delimiter),
      outcomes_(printer),
      source_(source),
      scanner_(delimiter),
      line_(first_line),
      record_line_(first_line),
      chosen_(chosen) {}

void csv_passthrough::count_lines(std::string_view bytes, std::size_t upto) {
  line_ += static_cast<std::uint64_t>(
      std::count(bytes.begin() + static_cast<std::ptrdiff_t>(counted_),
                 bytes.begin() + static_cast<std::ptrdiff_t>(upto), '\n'));
  counted_ = upto;
}

void csv_passthrough::record_begins(std::size_t at, std::string_view bytes, std::string& out,
                                    const std::string& messages) {
  count_lines(bytes, at);
  record_line_ = line_;
  out.append(bytes, written_, at - written_);
  written_ = at;
  out_whole_ = out.size();
  messages_whole_ = messages.size();
}

void csv_passthrough::unclosed_quote(const csv_cell& cell, std::string_view bytes, std::string& out,
                                     std::string& messages) {
  // From the quote on, everything passes through as it came.
  if (!cell.began_before) {
    count_lines(bytes, cell.start);
    cell_line_ = line_;
  }
  out.append(held_raw_);
  held_raw_.clear();
  passing_ = false;
  ++totals_.unclosed_quotes;
  messages.append(source_).append(": quote opened on line ");
  messages.append(std::to_string(cell_line_));
  messages.append(
      " is not closed before the end of the input; from there the input is passed"
      " through unread\n");
}

void csv_passthrough::chosen_cell(const csv_cell& cell, std::string_view bytes, std::string& out,
                                  std::string& messages) {
  if (passing_) {
    // Too long to hold: its bytes went out as they came.
    passing_ = false;
    const field_outcome outcome = reader_.too_long_to_hold(cell.content_length);
    outcomes_.append_message(messages, field_place{source_, record_line_}, cell.content, outcome,
                             cell.content_length);
    totals_.count(outcome);
    return;
  }
  out.append(bytes, written_, cell.start - written_);
  held_raw_.clear();
  replace(cell, out, messages);
  written_ = cell.end;
}

void csv_passthrough::replace(const csv_cell& cell, std::string& out, std::string& messages) {
  const field_outcome outcome = cell.content_length > cell.content.size()
                                    ? reader_.read_long(cell.content, cell.content_length)
                                    : reader_.read(cell.content);
  printer_.print(out, messages, field_place{source_, record_line_}, cell.content, outcome,
                 cell.content_length);
  totals_.count(outcome);
}

void csv_passthrough::pass(std::string_view bytes, bool final, std::string& out,
                           std::string& messages) {
  written_ = 0;
  counted_ = 0;
  out_whole_ = out.size();
  messages_whole_ = messages.size();
  try {
    scanner_.scan(bytes, final, [&](const csv_cell& cell) {
      if (cell.column == 0 && !cell.began_before) {
        // A record begins: what came before it is whole.
        record_begins(cell.start, bytes, out, messages);
      }
      if (cell.ended_by != cell_end::delimiter) {
        totals_.widest = std::max(totals_.widest, cell.column + 1);
        if (cell.ended_by == cell_end::unclosed_quote) {
          unclosed_quote(cell, bytes, out, messages);
          return;
        }
      }
      if (selected(cell.column)) {
        chosen_cell(cell, bytes, out, messages);
      }
    });
    const open_cell& open = scanner_.pending();
    if (open.open && !open.began_before) {
      count_lines(bytes, open.start);
      cell_line_ = line_;
      if (open.column == 0) {
        record_begins(open.start, bytes, out, messages);
      }
    }
    if (open.open && selected(open.column) && !passing_) {
      // Held until the cell ends, to be replaced; or, past what can be held,
      // written as it came.
      out.append(bytes, written_, open.start - written_);
      held_raw_.append(bytes, open.start, bytes.size() - open.start);
      written_ = bytes.size();
      if (held_raw_.size() > csv_cell_scanner::kMostContent) {
        out.append(held_raw_);
        held_raw_.clear();
        passing_ = true;
      }
    }
    out.append(bytes, written_, bytes.size() - written_);
    count_lines(bytes, bytes.size());
  } catch (...) {
    out.resize(out_whole_);
    messages.resize(messages_whole_);
    throw;
  }
}

void csv_passthrough::feed(std::string_view bytes, std::string& out, std::string& messages) {
  pass(bytes, false, out, messages);
}

void csv_passthrough::finish(std::string& out, std::string& messages) {
  pass({}, true, out, messages);
}

}  // namespace eurox
