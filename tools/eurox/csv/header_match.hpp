// Finding the header among the first records of a CSV input: the header is
// the first record that holds every column named in --columns, so that
// account lines above it (account number, balance, period) pass through.
//
// A name matches a cell exactly first; when no cell matches exactly, it
// matches the one cell equal to it ignoring case (ASCII and the Latin-1
// letters, so "währung" finds "Währung") and blanks around it. A cell's
// leading byte order mark is no part of its name. Cells and names are
// compared as UTF-8: cells converted from the input encoding, names as typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csv/column_choice.hpp"

namespace eurox {

// Cells listed from a record at most, and cells kept for each name: a header
// is rarely wider, nor holds a name more often.
inline constexpr std::size_t kMostListedCells = 20;

// A record as the header is looked for in it: how many cells it has, up to
// which the last that is not empty, and the text of the cells that decide
// or are shown: its first kMostListedCells, and for each name a cell may be
// asked by, the first kMostListedCells cells that hold the name exactly and
// those that hold it but for case and blanks, with how many there are. What
// it keeps is bounded by the names, whatever the record: of a record of four
// million empty cells, twenty.
class header_record {
 public:
  struct kept_cell {
    std::size_t column;  // from 0
    std::string text;
  };
  // The cells that hold one name: those that hold it exactly when any does,
  // else those that hold it loosely (see match_header); the first
  // kMostListedCells of them, and how many there are.
  struct matches {
    std::span<const kept_cell> first;
    std::size_t count;
  };

  // The names are those of `choices` by name, the texts of its ranges (a
  // header cell may be named as one) and the sign column's name; `choices`
  // and `sign` (or null) must outlive the record.
  header_record(std::span<const column_choice> choices, const column_choice* sign);

  // The next cell, as UTF-8.
  void add(std::string_view cell);
  // Ready for the next record.
  void clear();

  std::size_t cells() const noexcept { return cells_; }
  // The cells up to the last that holds more than blanks.
  std::size_t filled_cells() const noexcept { return filled_; }
  std::span<const std::string> first_cells() const noexcept { return first_; }
  // The cells that hold `name`, one of those the record was made for.
  matches holding(std::string_view name) const;
  // The cell texts held, for the test of the bound.
  std::size_t texts_held() const noexcept;

 private:
  struct name_cells {
    std::string name;
    std::string folded;
    std::vector<kept_cell> exact;
    std::size_t exact_count = 0;
    std::vector<kept_cell> loose;
    std::size_t loose_count = 0;
  };

  std::vector<name_cells> names_;
  std::vector<std::string> first_;
  std::size_t cells_ = 0;
  std::size_t filled_ = 0;
};

struct header_match {
  enum class outcome {
    found,       // the record is the header; `columns` holds what to read
    not_header,  // some name is missing; look at the next record
    error,       // the record holds every name, but the request cannot be met
  };
  outcome kind = outcome::not_header;
  std::vector<std::size_t> columns;  // found: 0-based, ascending, each once
  std::size_t sign_column = 0;       // found, with a sign column asked for: 0-based
  std::size_t names_held = 0;        // named columns the record holds
  std::vector<std::string> missing;  // not_header: the names it lacks
  std::string error;                 // error: the message, naming --columns
};

// Whether `cells` is the header for `choices` and `sign` (the sign column,
// or null), which must be found by name too. A column number is checked
// against the header's width only once every name is found. A range is a
// header cell's name first when one is named so; "4-" runs to the header's
// last column. When no choice is a name, the record is the header.
header_match match_header(const header_record& record, std::span<const column_choice> choices,
                          const column_choice* sign = nullptr);
// The same for a record given whole.
header_match match_header(std::span<const std::string> cells,
                          std::span<const column_choice> choices,
                          const column_choice* sign = nullptr);

// A name as names and cells are compared loosely: the blanks around it
// dropped, ASCII and Latin-1 capitals in lower case (UTF-8).
std::string fold_name(std::string_view name);

// The record that came closest to holding every name: most names held, then
// most cells, then the earliest.
class closest_record {
 public:
  void offer(std::uint64_t record_number, const header_record& record, const header_match& match);
  void offer(std::uint64_t record_number, std::span<const std::string> cells,
             const header_match& match);

  bool any() const noexcept { return record_number_ != 0; }

  // "no record among the first N holds every column asked for ('A', 'B');
  // closest is record R, without 'B': 'A', 'C', ..." (no program name, no
  // line end). The sign column's name, when given by name, is asked for too.
  // `records_searched` is how many records were looked at.
  std::string message(std::span<const column_choice> choices, std::uint64_t records_searched,
                      const column_choice* sign = nullptr) const;

 private:
  // Whether the record is closer than the one kept.
  bool closer(const header_match& match, std::size_t cells) const noexcept;

  std::uint64_t record_number_ = 0;
  std::size_t names_held_ = 0;
  std::size_t cells_ = 0;
  std::vector<std::string> first_cells_;  // the first kMostListedCells
  std::vector<std::string> missing_;
};

// The name with the program's quoting: 'Betrag', with invisible bytes shown.
std::string quoted_name(std::string_view name);

}  // namespace eurox
