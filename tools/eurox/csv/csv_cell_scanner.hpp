// Finds the cells of CSV text and their raw bytes, the way libcsv reads them
// with the tool's settings (no blanks trimmed, lenient quotes):
//  - line breaks (CR, LF) between records are skipped;
//  - quotes are followed by the CSV mode's one quote machine
//    (input/csv_quotes.hpp): a quote opens a quoted cell only as the cell's
//    first byte; inside it a quote followed by the delimiter, a line break
//    or the input's end closes the cell, a doubled quote stands for one, and
//    a quote followed by any other byte is kept with that byte, the cell
//    going on as quoted;
//  - a record ends at a line break outside quotes or at the input's end; a
//    delimiter just before the end leaves one more, empty, cell;
//  - a quoted cell that the input ends in is told apart: its quote was
//    never closed.
// The fuzz target csv_cells compares it with libcsv on arbitrary input.
//
// The text may come in pieces cut anywhere: a scan takes all of its bytes,
// and a cell that has not ended goes on in the next scan. Of such a cell the
// scanner keeps the content, up to `most_content` bytes; past that it only
// counts, so that a cell of any length costs bounded memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "input/csv_quotes.hpp"
#include "input/record_reader.hpp"

namespace eurox {

enum class cell_end {
  delimiter,
  line_break,
  input_end,
  unclosed_quote,  // the input ended inside the cell's quotes
};

struct csv_cell {
  // Unquoted; all of it, or its first bytes when content_length is larger.
  // Valid during the callback.
  std::string_view content;
  std::size_t content_length;
  // Raw bytes [start, end) of this scan's bytes, quotes included; start is 0
  // when the cell began in an earlier scan.
  std::size_t start;
  std::size_t end;  // the delimiter or line break after it, or the bytes' end
  bool began_before;
  std::size_t column;  // from 0; column 0 starts a record
  cell_end ended_by;
};

// A cell that has not ended when a scan's bytes do.
struct open_cell {
  bool open = false;
  std::size_t column = 0;
  std::size_t start = 0;  // in the last scan's bytes; 0 when it began before them
  bool began_before = false;
};

// A cell of a simple record (see csv_cell_scanner::split_simple_record).
struct simple_cell {
  std::size_t start;  // its raw bytes [start, end), quotes included
  std::size_t text_start;
  std::size_t text_end;
  std::size_t end;  // the delimiter or line break after it
  std::size_t column;
};

// What split_simple_record found from its `from` on.
struct simple_record {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // The record's first byte (line breaks before it skipped) and its line
  // break; kNone when the bytes end before a record does.
  std::size_t start = kNone;
  std::size_t end = kNone;
  std::size_t cells = 0;
  std::size_t filled = 0;  // its cells up to the last that is not empty
  // A chosen cell is quoted with quotes inside: its content is the
  // scanner's to give.
  bool chosen_has_inner_quotes = false;
  // The record ended within the bytes and within `most_length` of its start.
  bool whole() const noexcept { return end != kNone; }
};

class csv_cell_scanner {
 public:
  static constexpr std::size_t kMostContent = record_reader::kDefaultBlock;

  explicit csv_cell_scanner(char delimiter, std::size_t most_content = kMostContent)
      : quotes_(delimiter), delimiter_(delimiter), most_content_(most_content) {}

  // Calls on_cell(const csv_cell&) for every cell that ends in `bytes` and,
  // when `final` (the input ends with them), for the cell the input ends in.
  template <typename OnCell>
  void scan(std::string_view bytes, bool final, OnCell&& on_cell);

  // After a scan: the cell that goes on in the next one, if any.
  const open_cell& pending() const noexcept { return pending_; }
  // Whether the bytes scanned so far end with a whole record (or are none):
  // the next byte begins a record or lies between records.
  bool between_records() const noexcept { return place_ == place::between_records; }

  // The fast way through the records most files are made of, beside scan():
  // splits the record that begins at or after `from` (line breaks before it
  // skipped) into its cells, by the same quote rules, without following them
  // through the scanner's state. The record counts only when it ends within
  // the bytes and within `most_length` of its start; the chosen cells
  // (`is_chosen(column)`) are put into `chosen`. Nothing of the scanner
  // changes: a record this gives up on (not whole, or a chosen cell whose
  // content needs unquoting) goes to scan() from its start. On the bank
  // export this reads a record in 22 % fewer instructions than scan();
  // the csv fuzz target holds the two to the same output.
  template <typename IsChosen>
  simple_record split_simple_record(std::string_view bytes, std::size_t from,
                                    std::size_t most_length, IsChosen&& is_chosen,
                                    std::vector<simple_cell>& chosen) const;

 private:
  enum class place : unsigned char {
    between_records,
    at_cell,      // a cell begins at the next byte
    in_unquoted,  // in a cell that did not open with a quote
    in_quoted,    // between a cell's quotes
    after_close,  // its closing quote seen; the next byte ends the cell
  };

  template <typename OnCell>
  struct walker;

  void begin_cell(std::size_t at, bool record) noexcept {
    if (record) {
      column_ = 0;
    }
    cell_start_ = at;
    began_before_ = false;
    pieces_ = 0;
    first_piece_ = {};
    content_length_ = 0;
  }
  void add_content(std::string_view piece) {
    content_length_ += piece.size();
    if (pieces_ == 0) {
      pieces_ = 1;
      first_piece_ = piece;
    } else {
      hold_content(piece);
    }
  }
  // A second piece and after: the content goes into held_.
  void hold_content(std::string_view piece);
  std::string_view content() const noexcept { return pieces_ <= 1 ? first_piece_ : held_; }
  // The content of a cell going on past the bytes, kept for the next scan.
  void keep_open_content();

  csv_quote_machine quotes_;
  char delimiter_;
  std::size_t most_content_;
  place place_ = place::between_records;
  std::size_t column_ = 0;
  std::size_t cell_start_ = 0;
  bool began_before_ = false;
  std::size_t pieces_ = 0;  // content pieces of the cell; past one, they are in held_
  std::string_view first_piece_;
  std::string held_;
  std::size_t content_length_ = 0;
  open_cell pending_;
};

template <typename OnCell>
struct csv_cell_scanner::walker {
  csv_cell_scanner& s;
  const char* d;
  OnCell& on_cell;

  // Inline in the loops below: this runs for every cell.
  [[gnu::always_inline]] void end_cell(std::size_t end, cell_end how) {
    end_cell(s.content(), s.content_length_, end, how);
  }
  [[gnu::always_inline]] void end_cell(std::string_view content, std::size_t length,
                                       std::size_t end, cell_end how) {
    on_cell(csv_cell{content, length, s.cell_start_, end, s.began_before_, s.column_, how});
    if (how == cell_end::delimiter) {
      ++s.column_;
      s.place_ = place::at_cell;
    } else {
      s.place_ = place::between_records;
    }
  }
  cell_end ended_by(char c) const noexcept {
    return c == s.delimiter_ ? cell_end::delimiter : cell_end::line_break;
  }

  void outside(std::size_t from, std::size_t to) {
    std::size_t p = from;
    while (p < to) {
      switch (s.place_) {
        case place::between_records:
          while (p < to && (d[p] == '\r' || d[p] == '\n')) {
            ++p;
          }
          if (p == to) {
            return;
          }
          s.begin_cell(p, true);
          s.place_ = place::in_unquoted;
          break;
        case place::at_cell:
          s.begin_cell(p, false);
          s.place_ = place::in_unquoted;
          break;
        case place::in_unquoted: {
          const std::size_t first = p;
          p = s.quotes_.next_cell_end(d, p, to);
          if (p < to && s.pieces_ == 0) {
            // Most cells: all of the content is these bytes.
            end_cell(std::string_view(d + first, p - first), p - first, p, ended_by(d[p]));
            ++p;
            break;
          }
          if (p > first) {
            s.add_content(std::string_view(d + first, p - first));
          }
          if (p == to) {
            return;
          }
          end_cell(p, ended_by(d[p]));
          ++p;
          break;
        }
        case place::after_close:
          end_cell(p, ended_by(d[p]));
          ++p;
          break;
        case place::in_quoted:
          return;  // the machine hands over no stretch outside quotes in a quoted cell
      }
    }
  }
  void opened(std::size_t at) {
    s.begin_cell(at, s.place_ == place::between_records);
    s.place_ = place::in_quoted;
  }
  void quoted(std::size_t from, std::size_t to) {
    s.add_content(std::string_view(d + from, to - from));
  }
  void doubled(std::size_t) { s.add_content("\""); }
  void kept(std::size_t at) {
    s.add_content("\"");
    s.add_content(std::string_view(d + at, 1));
  }
  void closed(std::size_t) { s.place_ = place::after_close; }
};

template <typename OnCell>
void csv_cell_scanner::scan(std::string_view bytes, bool final, OnCell&& on_cell) {
  walker<OnCell> w{*this, bytes.data(), on_cell};
  quotes_.walk(bytes, 0, w);
  if (final) {
    const std::size_t n = bytes.size();
    switch (place_) {
      case place::between_records:
        break;
      case place::at_cell:
        begin_cell(n, false);
        w.end_cell(n, cell_end::input_end);
        break;
      case place::in_unquoted:
      case place::after_close:
        w.end_cell(n, cell_end::input_end);
        break;
      case place::in_quoted:
        // A quote as the input's last byte closes the cell.
        w.end_cell(n, quotes_.current() == csv_quote_machine::state::after_quote
                          ? cell_end::input_end
                          : cell_end::unclosed_quote);
        break;
    }
    quotes_ = csv_quote_machine(delimiter_);
    place_ = place::between_records;
    pending_ = {};
    return;
  }
  if (place_ == place::between_records || place_ == place::at_cell) {
    pending_ = {};
    return;
  }
  pending_ = {true, column_, cell_start_, began_before_};
  keep_open_content();
}

template <typename IsChosen>
simple_record csv_cell_scanner::split_simple_record(std::string_view bytes, std::size_t from,
                                                    std::size_t most_length, IsChosen&& is_chosen,
                                                    std::vector<simple_cell>& chosen) const {
  const char* const d = bytes.data();
  const std::size_t n = bytes.size();
  simple_record record;
  chosen.clear();
  std::size_t start = from;
  while (start < n && (d[start] == '\r' || d[start] == '\n')) {
    ++start;
  }
  if (start == n) {
    return record;
  }
  record.start = start;
  std::size_t column = 0;
  for (std::size_t at = start;;) {
    if (at == n) {
      return record;
    }
    simple_cell cell{at, at, at, at, column};
    if (d[at] == '"') {
      // Quoted: a quote followed by what ends a cell closes it; any other
      // quote inside is doubled or kept with its byte.
      bool inner_quote = false;
      for (std::size_t p = at + 1;;) {
        const auto* quote = static_cast<const char*>(std::memchr(d + p, '"', n - p));
        if (quote == nullptr || quote + 1 == d + n) {
          return record;  // closed, or not, beyond the bytes
        }
        const auto q = static_cast<std::size_t>(quote - d);
        if (quotes_.ends_cell(d[q + 1])) {
          cell.end = q + 1;
          break;
        }
        inner_quote = true;
        p = q + 2;
      }
      cell.text_start = at + 1;
      cell.text_end = cell.end - 1;
      if (inner_quote && is_chosen(column)) {
        record.chosen_has_inner_quotes = true;
      }
    } else {
      cell.end = quotes_.next_cell_end(d, at, n);
      if (cell.end == n) {
        return record;
      }
      cell.text_end = cell.end;
    }
    if (cell.end - start > most_length) {
      return record;
    }
    if (cell.text_end > cell.text_start) {
      record.filled = column + 1;
    }
    if (is_chosen(column)) {
      chosen.push_back(cell);
    }
    if (d[cell.end] != delimiter_) {
      record.cells = column + 1;
      record.end = cell.end;
      return record;
    }
    ++column;
    at = cell.end + 1;
  }
}

}  // namespace eurox
