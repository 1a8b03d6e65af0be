#include "pipeline/columns_finding_stage.hpp"

#include <utility>

#include "csv/column_choice.hpp"
#include "csv/header_match.hpp"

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
  if (!csv_.header) {
    columns_ = columns_for(nullptr);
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
  if (!header_ || known()) {
    return std::nullopt;
  }
  // The last run is whole: the reader ends every record.
  return header_->finish() ? found_header(true) : std::nullopt;
}

// What the search looked through is copied out, and the search let go.
std::optional<columns_finding_stage::found> columns_finding_stage::found_header(bool rest_whole) {
  columns_ = columns_for(&*header_);
  found header{&*columns_, std::string(header_->passed()),       header_->passed().size(), true,
               rest_whole, 1 + header_->rest_line_feeds_before()};
  header.held.append(header_->rest());
  header_.reset();
  return header;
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
