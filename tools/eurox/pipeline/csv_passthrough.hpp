// The CSV mode: the input is written back byte for byte, except that the
// cells of the chosen columns are replaced by the values read from them; a
// refused cell stays as it stood (see csv_printer).
//
// csv_cell_scanner finds the cells (RFC 4180: quoted fields, doubled quotes,
// delimiters and line breaks inside quotes) with their raw bytes; everything
// between the replaced cells is copied as it came.
//
// A record's chosen cells are held back until the record ends, for what only
// the whole record tells:
//  - with a header, a record whose count of cells differs from the header's
//    (empty cells at the end aside) is not read: its chosen cells stay as
//    they stand, quotes and all, and one message gives both counts. A record
//    whose chosen cells are all empty or absent passes through silently: it
//    has nothing that could be misread;
//  - with a sign column, a record whose cell there is one of the sign texts
//    has its values negated; a value that is negative already is not read
//    (it is kept and reported), a zero stays as it is.
// Memory stays bounded by the longest record.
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
#include "input/encoding_converter.hpp"
#include "output/csv_printer.hpp"
#include "pipeline/chunk.hpp"

namespace eurox {

class csv_passthrough {
 public:
  // `reader`, `printer`, `columns` and `to_utf8` (from the input's encoding,
  // for sign cells and messages) must outlive this object. The input begins
  // at a record's start on line `first_line`.
  csv_passthrough(field_reader& reader, outcome_printer& printer, const csv_columns& columns,
                  encoding_converter& to_utf8, std::string_view source, std::uint64_t first_line);

  // The next bytes of the input. Appends the output so far to `out` and the
  // messages for refused cells to `messages`.
  void feed(std::string_view bytes, std::string& out, std::string& messages);
  // The end of the input: the last record, with or without a line end.
  void finish(std::string& out, std::string& messages);

  // The cells read so far, and the most cells a record had.
  const chunk_totals& totals() const noexcept { return totals_; }

 private:
  // A chosen cell of the record being scanned.
  struct held_cell {
    std::size_t start;  // raw bytes [start, end) in the bytes scanned
    std::size_t end;
    std::size_t text_at;  // its content: in the bytes scanned, or in held_text_
    std::size_t text_size;
    bool text_copied;
  };

  // Scans `bytes` (the carried record first); returns where the record not
  // yet ended begins.
  std::size_t pass(std::string_view bytes, bool final, std::string& out, std::string& messages);
  void hold(const csv_cell& cell, std::string_view bytes);
  // The record ended with `cells` cells: writes it out from `written`.
  void end_record(std::string_view bytes, std::size_t cells, std::size_t& written, std::string& out,
                  std::string& messages);
  std::string_view text_of(const held_cell& cell, std::string_view bytes) const noexcept;
  // With a header: whether the record of `cells` cells is not read.
  bool short_record(std::size_t cells) const noexcept;
  bool long_record() const noexcept;
  bool sign_says_negative();
  // The cell in quotes, in UTF-8 where it converts, invisible bytes shown.
  std::string quoted_cell(std::string_view text);
  void refuse_signed(std::string_view text, std::string& messages);

  field_reader& reader_;
  csv_printer printer_;
  const csv_columns& columns_;
  encoding_converter& to_utf8_;
  std::string source_;
  csv_cell_scanner scanner_;
  std::string carry_;              // a record that has not ended yet, from its start
  std::uint64_t line_ = 1;         // physical line where the bytes being scanned begin
  std::uint64_t record_line_ = 1;  // line on which the current record starts
  // The record being scanned: where it began, its chosen cells, the cells up
  // to its last that is not empty, its sign cell.
  bool in_record_ = false;
  std::size_t record_start_ = 0;
  std::vector<held_cell> held_;
  std::string held_text_;
  std::size_t filled_ = 0;
  std::string sign_text_;
  std::size_t longest_sign_value_ = 0;
  std::string message_;
  chunk_totals totals_;
};

}  // namespace eurox
