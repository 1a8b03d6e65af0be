// The header phase of a CSV input read with --header: the first records are
// held back until one of them holds every named column (account number,
// balance and period lines above a bank export's header pass through
// unread). Cells are compared as UTF-8, converted from the input encoding, so
// that names are given as typed.
//
// The search runs on the thread that feeds the readers, before any chunk of
// the input is read: every --jobs sees the same header. It holds what it has
// looked through, at most kMostHeldBytes: a header further in than that is
// not looked for. Of a record's cells it keeps the few that can decide or
// be shown (header_record), not one string per cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csv/column_choice.hpp"
#include "csv/csv_cell_scanner.hpp"
#include "csv/header_match.hpp"
#include "input/encoding_converter.hpp"
#include "input/record_reader.hpp"

namespace eurox {

class header_search {
 public:
  static constexpr std::size_t kMostHeldBytes = 16 * record_reader::kDefaultBlock;

  // `choices`, `sign` (the sign column, or null) and `to_utf8` (from the
  // input encoding into UTF-8) must outlive the search; at most
  // `most_records` records are looked through. The delimiter was found in
  // the input (see find_delimiter) or given.
  header_search(std::span<const column_choice> choices, const column_choice* sign, char delimiter,
                bool delimiter_found, encoding_converter& to_utf8, std::uint64_t most_records,
                std::string_view source);

  // Holds the next run of whole records (or the bytes that go before the
  // first, such as a byte order mark, with `scan` false). True once the
  // header has been found. Throws input_error when the header cannot be
  // found among the records allowed or the columns asked for cannot be met.
  bool feed(std::string_view bytes, bool scan = true);
  // The input has ended: true when its last record was the header, or when
  // it held no record at all. Throws input_error when no header was found.
  bool finish();

  // Once found: the bytes up to the header's end, which pass through, and the
  // records after it, which begin after `rest_line_feeds_before()` line feeds
  // of this part of the input.
  std::string_view passed() const noexcept;
  std::string_view rest() const noexcept;
  std::uint64_t rest_line_feeds_before() const noexcept;
  const column_set& chosen() const noexcept { return chosen_; }
  // The header's cells, and those up to its last that is not empty.
  std::size_t cells() const noexcept { return header_cells_; }
  std::size_t filled_cells() const noexcept { return header_filled_; }
  // With a sign column: its 0-based column.
  std::size_t sign_column() const noexcept { return sign_column_; }
  // The cell texts the search holds: a bounded number, however many cells
  // a record has.
  std::size_t cell_texts_held() const noexcept { return record_.texts_held(); }

 private:
  void scan(std::string_view bytes, bool final, std::size_t offset);
  void on_cell(const csv_cell& cell, std::size_t offset);
  // `why` says what kept the search short, when it was not the records.
  [[noreturn]] void not_found(std::string_view why = {}) const;

  std::span<const column_choice> specs_;
  const column_choice* sign_;
  char delimiter_;
  bool delimiter_found_;
  encoding_converter& to_utf8_;
  std::uint64_t most_records_;
  std::string source_;
  csv_cell_scanner scanner_;
  std::string held_;
  // The record being looked through: what of its cells can decide.
  header_record record_;
  std::uint64_t records_ = 0;
  closest_record closest_;
  bool invalid_cells_ = false;  // a cell was no text in the input's encoding
  bool found_ = false;
  std::size_t header_end_ = 0;
  column_set chosen_;
  std::size_t header_cells_ = 0;
  std::size_t header_filled_ = 0;
  std::size_t sign_column_ = 0;
};

}  // namespace eurox
