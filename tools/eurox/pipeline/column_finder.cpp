#include "pipeline/column_finder.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "csv/csv_cell_scanner.hpp"
#include "csv/delimiter_finder.hpp"
#include "field/cell_class.hpp"

namespace eurox {
namespace {

struct looked_record {
  std::size_t start = 0;
  std::size_t end = 0;  // after its line break
  std::vector<cell_class> cells;
  std::vector<std::string> texts;  // the cells' own, kept for a header only
};

bool holds_amount(const looked_record& record) {
  return std::find(record.cells.begin(), record.cells.end(), cell_class::amount) !=
         record.cells.end();
}

}  // namespace

found_columns find_columns(std::string_view records, char delimiter) {
  // Whole records within the sample only: the last line break in it ends them.
  std::string_view sample = records.substr(0, std::min(records.size(), kDelimiterSampleBytes));
  if (sample.size() < records.size()) {
    const std::size_t last = sample.rfind('\n');
    sample = sample.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
  std::vector<looked_record> looked;
  csv_cell_scanner scanner(delimiter);
  looked_record current;
  scanner.scan(sample, true, [&](const csv_cell& cell) {
    if (looked.size() >= kMostRecordsLookedThrough) {
      return;
    }
    if (cell.column == 0) {
      current = looked_record();
      current.start = cell.start;
    }
    current.cells.push_back(class_of_cell(cell.content));
    // A header has no amount: the texts of a record of amounts are let go.
    if (current.cells.back() == cell_class::amount) {
      current.texts.clear();
    } else if (current.texts.size() + 1 == current.cells.size()) {
      current.texts.emplace_back(cell.content.substr(0, 200));
    }
    if (cell.ended_by != cell_end::delimiter) {
      std::size_t end = cell.end;
      if (end < sample.size() && sample[end] == '\r') {
        ++end;
      }
      if (end < sample.size() && sample[end] == '\n') {
        ++end;
      }
      current.end = end;
      looked.push_back(std::move(current));
      current = looked_record();
    }
  });
  found_columns found;
  // The records' usual count of cells: the commonest of more than one.
  std::map<std::size_t, std::size_t> counts;
  for (const looked_record& record : looked) {
    if (record.cells.size() > 1) {
      ++counts[record.cells.size()];
    }
  }
  std::size_t usual = 0;
  std::size_t most = 0;
  for (const auto& [cells, times] : counts) {
    if (times > most) {
      usual = cells;
      most = times;
    }
  }
  std::size_t first_body = 0;
  for (std::size_t i = 0; i < looked.size(); ++i) {
    const looked_record& record = looked[i];
    const bool usual_count = record.cells.size() == usual;
    // Below the first record of amounts no header is looked for.
    if (usual_count && holds_amount(record)) {
      break;
    }
    // A header of more or fewer names than its records' cells is the one
    // right above them.
    if (record.cells.size() < 2 || holds_amount(record) ||
        !(usual_count || (i + 1 < looked.size() && looked[i + 1].cells.size() == usual))) {
      continue;
    }
    bool header = false;
    for (std::size_t below = i + 1; below < looked.size() && !header; ++below) {
      const std::vector<cell_class>& cells = looked[below].cells;
      for (std::size_t c = 0; c < cells.size() && c < record.cells.size() && !header; ++c) {
        header = cells[c] == cell_class::amount &&
                 (record.cells[c] == cell_class::text || record.cells[c] == cell_class::integer);
      }
    }
    if (header) {
      found.header_start = record.start;
      found.names.assign(record.texts.begin(), record.texts.end());
      found.header_end = record.end;
      found.header_cells = record.cells.size();
      found.header_filled = record.cells.size();
      while (found.header_filled != 0 &&
             record.cells[found.header_filled - 1] == cell_class::empty) {
        --found.header_filled;
      }
      first_body = i + 1;
      break;
    }
  }
  // The regular records' classes, for the ragged records (see csv_columns).
  found.usual_cells = usual;
  found.classes.assign(usual, 0);
  for (std::size_t i = first_body; i < looked.size(); ++i) {
    if (looked[i].cells.size() == usual) {
      for (std::size_t c = 0; c < usual; ++c) {
        found.classes[c] |=
            static_cast<std::uint8_t>(1U << static_cast<unsigned>(looked[i].cells[c]));
      }
    }
  }
  // The columns: amounts are as many as the other cells that are not empty or
  // placeholders, in the records below the header.
  std::vector<std::size_t> amounts;
  std::vector<std::size_t> others;
  for (std::size_t i = first_body; i < looked.size(); ++i) {
    const std::vector<cell_class>& cells = looked[i].cells;
    // Ragged records tell nothing of the columns.
    if (cells.size() != usual) {
      continue;
    }
    if (amounts.size() < cells.size()) {
      amounts.resize(cells.size());
      others.resize(cells.size());
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      amounts[c] += cells[c] == cell_class::amount ? 1 : 0;
      others[c] += cells[c] == cell_class::text || cells[c] == cell_class::integer ? 1 : 0;
    }
  }
  for (std::size_t c = 0; c < amounts.size(); ++c) {
    if (amounts[c] != 0 && amounts[c] >= others[c]) {
      found.columns.push_back(c);
    }
  }
  if (!found.columns.empty()) {
    found.chosen.listed.assign(found.columns.back() + 1, false);
    for (const std::size_t c : found.columns) {
      found.chosen.listed[c] = true;
    }
  }
  return found;
}

}  // namespace eurox
