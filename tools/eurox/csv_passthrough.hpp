// The CSV mode: the input is written back byte for byte, except that the
// cells of the chosen columns are replaced by the values read from them.
//
// libcsv finds the field boundaries (RFC 4180: quoted fields, doubled quotes,
// delimiters and line breaks inside quotes) and hands over each cell
// unquoted; the raw byte range of every cell is tracked beside it. libcsv
// reports a field only when it meets a delimiter or a line break, so those
// bytes are fed one at a time and everything between them in one piece: the
// byte being fed when a field is reported is the one that ends it.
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

#include <csv.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "field_reader.hpp"

namespace eurox {

struct csv_settings {
  char delimiter = ';';  // ',' is the decimal sign
  bool header = false;   // the first record names the columns and passes through
  // 1-based column numbers, or header names when `header` is set: a name that
  // a header cell carries wins over the same text read as a number.
  std::vector<std::string> columns;
};

// A column name the header does not carry, or libcsv out of memory.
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
  ~csv_passthrough();
  csv_passthrough(const csv_passthrough&) = delete;
  csv_passthrough& operator=(const csv_passthrough&) = delete;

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
  static void on_field(void* content, std::size_t length, void* self);
  static void on_record(int terminator, void* self);
  void field_ended(std::string_view content);
  void record_ended();
  bool selected(std::size_t column) const noexcept;
  void set_up_parser();
  void parse(const char* bytes, std::size_t length);
  void rethrow_failure() const;

  field_reader& reader_;
  csv_settings settings_;
  std::string source_;
  csv_parser parser_{};

  std::uint64_t offset_ = 0;     // input offset of the next byte fed
  std::uint64_t line_ = 1;       // physical line at offset_
  std::uint64_t field_end_ = 0;  // offset of the byte that ends the field being reported
  bool in_record_ = false;
  std::uint64_t field_start_ = 0;  // raw start of the current field
  std::uint64_t record_line_ = 1;  // line on which the current record starts
  std::size_t column_ = 0;         // 0-based column of the current field
  std::uint64_t record_ = 0;       // records completed
  std::vector<bool> chosen_;       // by 0-based column
  bool columns_known_ = false;
  std::vector<std::string> header_names_;

  std::string pending_;  // input bytes from pending_offset_ not yet written
  std::uint64_t pending_offset_ = 0;
  std::string cell_text_;
  std::string* out_ = nullptr;
  std::string* messages_ = nullptr;

  std::exception_ptr failure_;  // thrown in a callback, rethrown once libcsv returns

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
