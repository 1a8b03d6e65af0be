#include "pipeline/column_notations.hpp"

#include <algorithm>

#include "csv/csv_cell_scanner.hpp"
#include "csv/delimiter_finder.hpp"

namespace eurox {

std::vector<column_notation> judge_column_notations(std::string_view records, char delimiter,
                                                    const column_set& chosen, bool whole) {
  // Records end at line breaks: none of the first records ends past the
  // sample's last line of them (a quoted line break makes them fewer).
  std::size_t lines_end = 0;
  for (std::size_t line = 0; line < kDelimiterSampleRecords && lines_end < records.size(); ++line) {
    const std::size_t next = records.find('\n', lines_end);
    lines_end = next == std::string_view::npos ? records.size() : next + 1;
  }
  const std::size_t sample_size = std::min(lines_end, kDelimiterSampleBytes);
  const bool cut = sample_size < records.size();
  const std::string_view sample = records.substr(0, sample_size);
  std::vector<notation_tally> tallies;
  std::size_t record = 0;
  csv_cell_scanner scanner(delimiter);
  // Only cells of records that end in the sample count: a record cut at its
  // end would judge by a piece of a cell.
  std::vector<cell_notation> pending;
  const auto count_record = [&] {
    if (record < kDelimiterSampleRecords) {
      if (tallies.size() < pending.size()) {
        tallies.resize(pending.size());
      }
      for (std::size_t column = 0; column < pending.size(); ++column) {
        tallies[column].count(pending[column]);
      }
    }
    ++record;
    pending.clear();
  };
  scanner.scan(sample, whole && !cut, [&](const csv_cell& cell) {
    if (cell.column == 0) {
      pending.clear();
    }
    pending.push_back(record < kDelimiterSampleRecords && chosen.contains(cell.column)
                          ? notation_of_cell(cell.content)
                          : cell_notation::either);
    if (cell.ended_by != cell_end::delimiter) {
      count_record();
    }
  });
  std::vector<column_notation> notations(tallies.size(), column_notation::european);
  for (std::size_t column = 0; column < tallies.size(); ++column) {
    if (chosen.contains(column)) {
      notations[column] = tallies[column].verdict();
    }
  }
  return notations;
}

}  // namespace eurox
