// The CSV mode: the input is written back byte for byte, except that the
// cells of the chosen columns are replaced by the values read from them.
//
// csv_cell_scanner finds the cells (RFC 4180: quoted fields, doubled quotes,
// delimiters and line breaks inside quotes) with their raw bytes; everything
// between the replaced cells is copied as it came.
//
// A replaced cell is written by a csv_printer. A header, found before (see
// header_search), passes through unchanged.
//
// A passthrough reads a run of whole records, or the whole input in pieces
// cut anywhere: records may be cut into runs at their ends and each run read
// by a passthrough of its own, given the columns and the run's first line,
// with the same output. Memory stays bounded whatever the cells:
//  - a cell that is not chosen goes out as it comes, in pieces;
//  - a chosen cell is held up to csv_cell_scanner::kMostContent bytes (a read
//    block); a longer one cannot be replaced, so it passes through as it
//    came and is refused as too long;
//  - a quote that the input ends inside of never closed: from it on, the
//    input passes through unread and unchanged, and the place where the
//    quote opened is said.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_cell_scanner.hpp"
#include "field/chunk_totals.hpp"
#include "field/field_reader.hpp"
#include "output/csv_printer.hpp"

namespace eurox {

class csv_passthrough {
 public:
  // `reader` and `printer` must outlive this object. Columns (by 0-based
  // column); the input begins at a record's start on line `first_line`.
  csv_passthrough(field_reader& reader, outcome_printer& printer, char delimiter,
                  const std::vector<bool>& chosen, std::string_view source,
                  std::uint64_t first_line);

  // The next bytes of the input. Appends the output so far to `out` and the
  // messages for refused cells to `messages`. What stops it leaves in them
  // only what came before the record it stopped in.
  void feed(std::string_view bytes, std::string& out, std::string& messages);
  // The end of the input: the last record, with or without a line end.
  void finish(std::string& out, std::string& messages);

  // The cells read so far, and the most cells a record had.
  const chunk_totals& totals() const noexcept { return totals_; }

 private:
  void pass(std::string_view bytes, bool final, std::string& out, std::string& messages);
  void record_begins(std::size_t at, std::string_view bytes, std::string& out,
                     const std::string& messages);
  void unclosed_quote(const csv_cell& cell, std::string_view bytes, std::string& out,
                      std::string& messages);
  void chosen_cell(const csv_cell& cell, std::string_view bytes, std::string& out,
                   std::string& messages);
  void replace(const csv_cell& cell, std::string& out, std::string& messages);
  // Lines counted up to `upto` in the bytes being scanned.
  void count_lines(std::string_view bytes, std::size_t upto);
  bool selected(std::size_t column) const noexcept {
    return column < chosen_.size() && chosen_[column];
  }

  field_reader& reader_;
  csv_printer printer_;
  outcome_printer& outcomes_;
  std::string source_;
  csv_cell_scanner scanner_;
  std::uint64_t line_;           // physical line where the bytes being scanned begin
  std::uint64_t record_line_;    // line on which the current record starts
  std::uint64_t cell_line_ = 0;  // line on which a cell going on past the bytes began
  std::vector<bool> chosen_;     // by 0-based column
  chunk_totals totals_;
  // In the bytes being scanned: written before this, lines counted before that.
  std::size_t written_ = 0;
  std::size_t counted_ = 0;
  // Output and messages up to the start of the current record.
  std::size_t out_whole_ = 0;
  std::size_t messages_whole_ = 0;
  // The raw bytes of a chosen cell that goes on past the bytes, not written
  // yet; once more than the scanner holds of it, they are written and the
  // rest of the cell passes through (`passing_`).
  std::string held_raw_;
  bool passing_ = false;
};

}  // namespace eurox
