// The CSV mode: the input is written back byte for byte, except that the
// cells of the chosen columns are replaced by the values read from them.
//
// csv_cell_scanner finds the cells (RFC 4180: quoted fields, doubled quotes,
// delimiters and line breaks inside quotes) with their raw bytes; everything
// between the replaced cells is copied as it came.
//
// A replaced cell is written unquoted, a number text needs no quotes; only
// when the text holds the delimiter or a quote (say, with --delimiter . and
// the "." of a refused cell) is it quoted. Cells of a header row pass
// through unchanged.
//
// A passthrough reads a run of whole records, or the whole input: records
// may be cut into runs at their ends and each run read by a passthrough of
// its own, given the columns and the run's first line, with the same output.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "csv_cell_scanner.hpp"
#include "field_reader.hpp"

namespace eurox {

struct csv_settings {
  char delimiter = ';';  // ',' is the decimal sign
  bool header = false;   // the first record names the columns and passes through
  // 1-based column numbers, or header names when `header` is set: a name that
  // a header cell carries wins over the same text read as a number.
  std::vector<std::string> columns;
};

// A column name the header does not carry.
class csv_input_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class csv_passthrough {
 public:
  // `reader` must outlive this object. With settings.header the columns are
  // chosen once the first record, the header, has been read.
  csv_passthrough(field_reader& reader, const csv_settings& settings, std::string_view source);
  // Columns already chosen (by 0-based column); the input begins at a
  // record's start on line `first_line`.
  csv_passthrough(field_reader& reader, char delimiter, const std::vector<bool>& chosen,
                  std::string_view source, std::uint64_t first_line);

  // The next bytes of the input. Appends the output so far to `out` and the
  // messages for refused cells to `messages`. Throws csv_input_error.
  void feed(std::string_view bytes, std::string& out, std::string& messages);
  // The end of the input: the last record, with or without a line end.
  void finish(std::string& out, std::string& messages);

  // The chosen columns; null until the header has been read.
  const std::vector<bool>* chosen_columns() const noexcept {
    return columns_known_ ? &chosen_ : nullptr;
  }

  std::uint64_t cells_read() const noexcept { return cells_read_; }
  std::uint64_t cells_refused() const noexcept { return cells_refused_; }

 private:
  // Scans `bytes` (the carried cell first); returns where the cell not yet
  // ended begins.
  std::size_t pass(std::string_view bytes, bool final, std::string& out, std::string& messages);
  void replace(const csv_cell& cell, std::string& out, std::string& messages);
  bool selected(std::size_t column) const noexcept {
    return column < chosen_.size() && chosen_[column];
  }

  field_reader& reader_;
  csv_settings settings_;
  std::string source_;
  csv_cell_scanner scanner_;
  std::string carry_;              // a cell that has not ended yet, from its start
  std::uint64_t line_ = 1;         // physical line where the bytes being scanned begin
  std::uint64_t record_line_ = 1;  // line on which the current record starts
  std::vector<bool> chosen_;       // by 0-based column
  bool columns_known_ = false;
  std::vector<std::string> header_names_;
  std::string cell_text_;

  std::uint64_t cells_read_ = 0;
  std::uint64_t cells_refused_ = 0;
};

// The columns that the --columns tokens name, by 0-based column: a header
// name (exact bytes) first, else a 1-based number. Throws csv_input_error for
// a token that is neither, naming `source`.
std::vector<bool> choose_columns(const std::vector<std::string>& tokens,
                                 const std::vector<std::string>& header_names,
                                 std::string_view source);

// Splits a --columns token into a 1-based number; nullopt when it is none.
std::optional<std::size_t> column_number(std::string_view token);

}  // namespace eurox
