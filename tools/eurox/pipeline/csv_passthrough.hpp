// The CSV mode: the input is written back byte for byte, except that the
// cells of the chosen columns are replaced by the values read from them; a
// refused cell stays as it stood (see csv_printer).
//
// csv_cell_scanner finds the cells (RFC 4180: quoted fields, doubled quotes,
// delimiters and line breaks inside quotes) with their raw bytes; everything
// between the replaced cells is copied as it came.
//
// A replaced cell is written by a csv_printer. A header, found before (see
// header_search), passes through unchanged.
//
// A passthrough reads a run of whole records, or the whole input: records
// may be cut into runs at their ends and each run read by a passthrough of
// its own, given the columns and the run's first line, with the same output.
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
  // messages for refused cells to `messages`.
  void feed(std::string_view bytes, std::string& out, std::string& messages);
  // The end of the input: the last record, with or without a line end.
  void finish(std::string& out, std::string& messages);

  // The cells read so far, and the most cells a record had.
  const chunk_totals& totals() const noexcept { return totals_; }

 private:
  // Scans `bytes` (the carried cell first); returns where the cell not yet
  // ended begins.
  std::size_t pass(std::string_view bytes, bool final, std::string& out, std::string& messages);
  // `raw` is the cell's bytes, quotes included.
  void replace(const csv_cell& cell, std::string_view raw, std::string& out, std::string& messages);
  bool selected(std::size_t column) const noexcept {
    return column < chosen_.size() && chosen_[column];
  }

  field_reader& reader_;
  csv_printer printer_;
  std::string source_;
  csv_cell_scanner scanner_;
  std::string carry_;              // a cell that has not ended yet, from its start
  std::uint64_t line_ = 1;         // physical line where the bytes being scanned begin
  std::uint64_t record_line_ = 1;  // line on which the current record starts
  std::vector<bool> chosen_;       // by 0-based column
  chunk_totals totals_;
};

}  // namespace eurox
