#include "pipeline/columns_finding_stage.hpp"

#include <algorithm>
#include <utility>

#include "common/ascii_text.hpp"
#include "common/visible_text.hpp"

#include "csv/column_choice.hpp"
#include "csv/header_match.hpp"
#include "pipeline/column_finder.hpp"
#include "pipeline/column_notations.hpp"

namespace eurox {

columns_finding_stage::columns_finding_stage(const csv_settings& csv,
                                             encoding_converter* header_names,
                                             std::string_view mark, bool mark_kept,
                                             std::string_view source)
    : csv_(csv),
      header_names_(header_names),
      marked_(!mark.empty()),
      mark_(mark_kept ? mark : std::string_view()),
      source_(source) {
  if (csv.delimiter) {
    given_.emplace(*csv.delimiter);
  } else {
    finder_.emplace();
  }
}

record_boundary& columns_finding_stage::boundary() noexcept {
  if (finder_) {
    return *finder_;
  }
  return *given_;
}

std::optional<columns_finding_stage::found> columns_finding_stage::begin(
    std::string_view first_run) {
  begun_ = true;
  // The delimiter was found before the first run was cut, or, when the input
  // is shorter than what it is looked for in, is found in it. The finder's
  // records go on at the delimiter found.
  delimiter_ = finder_ ? finder_->settle(first_run) : *csv_.delimiter;
  if (csv_.find_columns) {
    return std::nullopt;
  }
  if (!csv_.header) {
    columns_ = columns_for(nullptr);
    judge_notations(first_run, false);
    return found{&*columns_, mark_, mark_.size()};
  }
  const column_choice* sign = csv_.sign ? &csv_.sign->column : nullptr;
  header_.emplace(csv_.columns, sign, delimiter_, finder_.has_value(), *header_names_,
                  csv_.header_search, source_);
  // The mark passes through with the records above the header.
  header_->feed(mark_, false);
  return std::nullopt;
}

std::optional<columns_finding_stage::found> columns_finding_stage::take(const record_run& run) {
  if (csv_.find_columns) {
    return found_in(run);
  }
  if (!header_->feed(run.bytes)) {
    return std::nullopt;
  }
  return found_header(run.whole);
}

std::optional<columns_finding_stage::found> columns_finding_stage::finish() {
  if (!begun_ && marked_) {
    // An input of a byte order mark alone: the CSV output keeps it.
    if (std::optional<found> columns = begin({})) {
      return columns;
    }
  }
  if (csv_.find_columns && !known()) {
    // No record came: nothing to read.
    return found_in({});
  }
  if (!header_ || known()) {
    return std::nullopt;
  }
  // The last run is whole: the reader ends every record.
  return header_->finish() ? found_header(true) : std::nullopt;
}

// What the search looked through is copied out, and the search let go.
std::optional<columns_finding_stage::found> columns_finding_stage::found_header(bool rest_whole) {
  columns_ = columns_for(&*header_);
  judge_notations(header_->rest(), false);
  found header{&*columns_, std::string(header_->passed()),       header_->passed().size(), true,
               rest_whole, 1 + header_->rest_line_feeds_before()};
  header.held.append(header_->rest());
  header_.reset();
  return header;
}

columns_finding_stage::found columns_finding_stage::found_in(const record_run& run) {
  const found_columns found_there = find_columns(run.bytes, delimiter_);
  columns_.emplace();
  columns_->delimiter = delimiter_;
  columns_->chosen = found_there.chosen;
  std::size_t rest_from = 0;
  std::string_view header_line;
  columns_->classes = found_there.classes;
  columns_->last_chosen = found_there.columns.empty() ? 0 : found_there.columns.back();
  std::string counts;
  if (found_there.header_start) {
    columns_->header_cells = found_there.header_cells;
    columns_->header_filled = found_there.header_filled;
    if (found_there.usual_cells != 0 && found_there.usual_cells != found_there.header_filled &&
        found_there.usual_cells != found_there.header_cells) {
      // The records agree with each other, not with the header: the
      // header's first names are theirs.
      counts = "; the header has " + std::to_string(found_there.header_filled) +
               " names, its records " + std::to_string(found_there.usual_cells) + " cells";
      columns_->header_cells = found_there.usual_cells;
      columns_->header_filled = found_there.usual_cells;
    }
    rest_from = found_there.header_end;
    header_line = run.bytes.substr(*found_there.header_start,
                                   found_there.header_end - *found_there.header_start);
    while (!header_line.empty() && (header_line.back() == '\n' || header_line.back() == '\r')) {
      header_line.remove_suffix(1);
    }
  }
  judge_notations(run.bytes.substr(rest_from), false);
  found out{&*columns_, mark_, mark_.size()};
  out.held.append(run.bytes);
  out.passed_bytes += rest_from;
  out.header_passed = found_there.header_start.has_value();
  out.rest_whole = run.whole;
  out.rest_line =
      1 + static_cast<std::uint64_t>(std::count(
              run.bytes.begin(), run.bytes.begin() + static_cast<std::ptrdiff_t>(rest_from), '\n'));
  out.note = note_for(
      found_there, header_line,
      1 + static_cast<std::uint64_t>(std::count(
              run.bytes.begin(),
              run.bytes.begin() + static_cast<std::ptrdiff_t>(found_there.header_start.value_or(0)),
              '\n')));
  out.note.insert(out.note.rfind("; delimiter "), counts);
  return out;
}

std::string columns_finding_stage::note_for(const found_columns& columns,
                                            std::string_view header_line,
                                            std::uint64_t header_at) const {
  const auto visible = [this](std::string& text, std::string_view bytes) {
    if (header_names_ != nullptr) {
      const encoding_converter::result converted = header_names_->convert(bytes);
      if (converted.status == hostsim::status_code::ok) {
        append_visible(text, converted.text, field_bytes::utf8);
        return;
      }
    }
    append_visible(text, bytes, field_bytes::raw);
  };
  std::string note = source_ + ": ";
  if (columns.columns.empty()) {
    note += "no column of amounts in the first records, nothing read (--columns names them)";
  } else {
    note += "read ";
    for (std::size_t i = 0; i < columns.columns.size(); ++i) {
      const std::size_t column = columns.columns[i];
      note += i == 0 ? "" : ", ";
      if (column < columns.names.size() && !trim_blanks(columns.names[column]).empty()) {
        note += "'";
        visible(note, columns.names[column]);
        note += "'";
      } else {
        note += "column " + std::to_string(column + 1);
      }
      if (csv_.judge_notation) {
        note += " (";
        note += notation_name(columns_->notation_of(column));
        note += ")";
      }
    }
  }
  if (columns.header_start) {
    note += "; header on line " + std::to_string(header_at) + ": ";
    visible(note, header_line);
  } else {
    note += "; no header";
  }
  note += "; delimiter " + delimiter_name(delimiter_);
  return note;
}

void columns_finding_stage::judge_notations(std::string_view records, bool whole) {
  if (csv_.judge_notation) {
    columns_->notations = judge_column_notations(records, delimiter_, columns_->chosen, whole);
    columns_->beyond = column_notation::undecided;
  }
}

csv_columns columns_finding_stage::columns_for(const header_search* header) const {
  csv_columns columns;
  columns.delimiter = delimiter_;
  if (header != nullptr) {
    columns.chosen = header->chosen();
    columns.header_cells = header->cells();
    columns.header_filled = header->filled_cells();
  } else {
    columns.chosen = numbered_columns(csv_.columns);
  }
  if (csv_.sign) {
    const column_choice& sign = csv_.sign->column;
    columns.sign_column = header != nullptr ? header->sign_column() : sign.number - 1;
    columns.sign_name = sign.by_name() ? quoted_name(sign.name) : std::to_string(sign.number);
    for (const std::string& value : csv_.sign->values) {
      columns.sign_values.push_back(fold_name(value));
    }
  }
  return columns;
}

}  // namespace eurox
