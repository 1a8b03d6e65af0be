// The CSV mode's stage between the record reader and the run_chunker: it
// finds an input's delimiter (unless --delimiter gives it) and, with
// --header, its header, and so the columns every chunk of the input is read
// with. Until it knows them it holds the runs; then it hands on the bytes
// that pass through unread (the byte order mark, and with a header the
// records above it and the header) and the records after them, with the line
// they begin on. The runs after that go to the chunker as they come.
//
// It runs on the thread that feeds the readers, before any chunk of the
// input is read: every --jobs finds the same delimiter and header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "csv/delimiter_finder.hpp"
#include "csv/header_search.hpp"
#include "input/encoding_converter.hpp"
#include "input/record_boundary.hpp"
#include "input/record_reader.hpp"
#include "pipeline/chunk.hpp"
#include "pipeline/read_request.hpp"

namespace eurox {

class columns_finding_stage {
 public:
  // What the stage hands on once it knows the columns, in memory of its own.
  struct found {
    const csv_columns* columns;  // the stage's: valid while it lives
    std::string held;            // what passes through, then the records after it
    std::size_t passed_bytes = 0;
    // With a header: what passes through ends with it, a whole record.
    bool header_passed = false;
    bool rest_whole = true;       // false: the rest begins a record longer than a block
    std::uint64_t rest_line = 1;  // the physical line the rest begins on
    // Without --columns: what was found, for standard error ("eurox: ...").
    std::string note = {};

    std::string_view passed() const noexcept {
      return std::string_view(held).substr(0, passed_bytes);
    }
    record_run rest() const noexcept {
      return {std::string_view(held).substr(passed_bytes), rest_whole};
    }
  };

  // `csv` and `header_names` (from the input encoding into UTF-8, needed
  // with a header only) must outlive the stage. `mark` is the byte order
  // mark the text source set aside, which passes through when `mark_kept`
  // (the output is the input rewritten); `source` names the input in
  // messages.
  columns_finding_stage(const csv_settings& csv, encoding_converter* header_names,
                        std::string_view mark, bool mark_kept, std::string_view source);
  columns_finding_stage(const columns_finding_stage&) = delete;
  columns_finding_stage& operator=(const columns_finding_stage&) = delete;

  // How the record reader tells the records apart: at the delimiter given,
  // or, until it has found the delimiter, holding them all back.
  record_boundary& boundary() noexcept;
  // Before begin(): the header's names are compared in `header_names` (the
  // encoding found in the input), which must outlive the stage.
  void use_header_names(encoding_converter* header_names) noexcept { header_names_ = header_names; }

  // The input's first run has come, and settles the delimiter. Without a
  // header the columns are known now.
  std::optional<found> begin(std::string_view first_run);
  bool known() const noexcept { return columns_.has_value(); }
  // The next run (the first too) while the columns are not known. Throws
  // input_error when the header cannot be found among the records allowed.
  std::optional<found> take(const record_run& run);
  // The input has ended: what is still held, when it was still held (the
  // header was its last record, the input held no record, or only a byte
  // order mark). Throws input_error when no header was found.
  std::optional<found> finish();

 private:
  std::optional<found> found_header(bool rest_whole);
  // Without --columns: the header and the columns from the first run.
  found found_in(const record_run& run);
  std::string note_for(const struct found_columns& columns, std::string_view header_line,
                       std::uint64_t header_at) const;
  csv_columns columns_for(const header_search* header) const;
  // With --notation auto: the chosen columns' notations from `records`, the
  // first after the header.
  void judge_notations(std::string_view records, bool whole);

  const csv_settings& csv_;
  encoding_converter* header_names_;
  bool marked_;
  std::string mark_;  // what passes through of the mark
  std::string source_;
  std::optional<delimiter_finding_boundary> finder_;
  std::optional<csv_record_boundary> given_;
  char delimiter_ = ';';
  bool begun_ = false;
  std::optional<header_search> header_;
  std::optional<csv_columns> columns_;
};

}  // namespace eurox
