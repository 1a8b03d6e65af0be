// Finds the cells of CSV text and their raw bytes, the way libcsv reads them
// with the tool's settings (no blanks trimmed, lenient quotes):
//  - line breaks (CR, LF) between records are skipped;
//  - a quote opens a quoted cell only as the cell's first byte; inside it a
//    quote followed by the delimiter, a line break or the input's end closes
//    the cell, a doubled quote stands for one, and a quote followed by any
//    other byte is kept with that byte, the cell going on as quoted;
//  - in an unquoted cell a quote is a plain byte;
//  - a record ends at a line break outside quotes or at the input's end; a
//    delimiter just before the end leaves one more, empty, cell.
// The fuzz target csv_cells compares it with libcsv on arbitrary input.
//
// The text may come in pieces: a scan stops before a cell that has not ended
// yet and hands that cell's start back, and the next scan begins there (or,
// after restart_record, at the start of that cell's record).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace eurox {

enum class cell_end { delimiter, line_break, input_end };

struct csv_cell {
  std::string_view content;  // unquoted; valid during the callback
  std::size_t start;         // raw bytes [start, end), quotes included
  std::size_t end;           // the delimiter or line break after it, or the input's end
  std::size_t column;        // from 0; column 0 starts a record
  cell_end ended_by;
};

class csv_cell_scanner {
 public:
  explicit csv_cell_scanner(char delimiter);

  // Calls on_cell(const csv_cell&) for every cell that ends in `bytes` and,
  // when `final` (the input ends with them), for the cell the input ends in.
  // Returns where the bytes not scanned begin: the start of a cell that has
  // not ended, or bytes.size().
  template <typename OnCell>
  std::size_t scan(std::string_view bytes, bool final, OnCell&& on_cell);

  // Forgets the record begun: the next scan begins at a record's start, so
  // that a record not ended can be scanned again from its first cell.
  void restart_record() noexcept { in_record_ = false; }

 private:
  char delimiter_;
  std::array<bool, 256> ends_unquoted_{};  // the delimiter, CR and LF
  bool in_record_ = false;
  std::size_t column_ = 0;
  std::string decoded_;  // a quoted cell's content when it is not one piece of the input
};

template <typename OnCell>
std::size_t csv_cell_scanner::scan(std::string_view bytes, bool final, OnCell&& on_cell) {
  const char* const d = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t pos = 0;
  for (;;) {
    if (!in_record_) {
      while (pos < n && (d[pos] == '\r' || d[pos] == '\n')) {
        ++pos;
      }
      if (pos == n) {
        return n;
      }
      in_record_ = true;
      column_ = 0;
    }
    const std::size_t start = pos;
    std::string_view content;
    std::size_t end = n;
    if (pos < n && d[pos] == '"') {
      std::size_t piece = pos + 1;  // content not yet taken
      bool decoded = false;
      for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(d + piece, '"', n - piece));
        const std::size_t at = quote != nullptr ? static_cast<std::size_t>(quote - d) : n;
        if (at + 1 >= n) {
          // The input ends inside the quotes, or with the quote.
          if (!final) {
            return start;
          }
          content = std::string_view(d + piece, at - piece);
          break;
        }
        const char next = d[at + 1];
        if (ends_unquoted_[static_cast<unsigned char>(next)]) {
          content = std::string_view(d + piece, at - piece);
          end = at + 1;
          break;
        }
        if (!decoded) {
          decoded_.clear();
          decoded = true;
        }
        // A doubled quote gives one; another byte is kept with the quote.
        const std::size_t kept = next == '"' ? at + 1 : at + 2;
        decoded_.append(d + piece, kept - piece);
        piece = at + 2;
      }
      if (decoded) {
        decoded_.append(content);
        content = decoded_;
      }
    } else {
      std::size_t p = pos;
      while (p < n && !ends_unquoted_[static_cast<unsigned char>(d[p])]) {
        ++p;
      }
      if (p == n && !final) {
        return start;
      }
      content = std::string_view(d + pos, p - pos);
      end = p;
    }
    const cell_end how = end == n               ? cell_end::input_end
                         : d[end] == delimiter_ ? cell_end::delimiter
                                                : cell_end::line_break;
    on_cell(csv_cell{content, start, end, column_, how});
    ++column_;
    if (how == cell_end::input_end) {
      in_record_ = false;
      return n;
    }
    pos = end + 1;
    if (how == cell_end::line_break) {
      in_record_ = false;
    }
  }
}

}  // namespace eurox
