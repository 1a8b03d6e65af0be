// The columns of a CSV input read without --columns, found in its first
// records: the header is the first record of the records' usual count of
// cells that holds no amount and has a cell that is not one (text, a year)
// where a record below holds an amount, so that account, period and title
// lines above it pass through; every column whose cells below it are
// amounts, at least as many as its other cells (placeholders aside), is read.
// Dates, times, IBANs, identifiers and integer columns stay as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/column_choice.hpp"

namespace eurox {

struct found_columns {
  // The header's first byte and the byte after its line break, in the
  // records looked through; unset when none was found.
  std::optional<std::size_t> header_start;
  std::size_t header_end = 0;
  std::size_t header_cells = 0;
  std::size_t header_filled = 0;
  std::vector<std::string> names;  // the header's cells, as the input writes them
  column_set chosen;
  std::vector<std::size_t> columns;  // the chosen columns, 0-based, in order
  // The count of cells most records below the header have, and the
  // classes their cells have in each column (bit 1 << cell_class).
  std::size_t usual_cells = 0;
  std::vector<std::uint8_t> classes;
};

// Looks through the records that begin `records` (whole ones, in at most
// kDelimiterSampleBytes): at most kMostRecords of them.
found_columns find_columns(std::string_view records, char delimiter);

inline constexpr std::size_t kMostRecordsLookedThrough = 200;

}  // namespace eurox
