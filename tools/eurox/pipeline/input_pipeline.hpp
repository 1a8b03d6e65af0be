// One input through the read pipeline: its records read in runs, each run a
// chunk for the ordered_chunk_reader, every chunk's output and then its
// messages written in input order, and its counts summed, here and nowhere
// else, so every --jobs gives the same streams byte for byte (and a
// terminal showing both the same picture). A failure is reported after the
// chunks read before it.
//
// With a CSV header the columns are not known until the header has been
// read: until then the runs are read here, by a header_search, and only the
// runs after it go to the readers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field/chunk_totals.hpp"
#include "output/output_sink.hpp"
#include "output/progress_display.hpp"
#include "pipeline/chunk.hpp"
#include "pipeline/ordered_chunk_reader.hpp"
#include "pipeline/read_request.hpp"

namespace eurox {

class record_reader;
class text_source;

// The counts of a whole run, over every input.
struct run_totals {
  chunk_totals fields;
  bool trouble = false;  // an input could not be opened, read or was refused as a whole
};

class input_pipeline {
 public:
  // Everything given must outlive the pipeline.
  input_pipeline(const read_request& request, ordered_chunk_reader& readers, output_sink& sink,
                 run_totals& totals)
      : request_(request), readers_(readers), sink_(sink), totals_(totals) {}

  // Reads the input named `name` ("-": standard input) to its end.
  void read(const std::string& name);

 private:
  void read_text(int fd);
  void read_runs(record_reader& reader);
  std::string_view admit_start(std::string_view run) const;
  void submit(std::string_view run, std::uint64_t first_line);
  bool write_oldest(chunk_totals& input_totals);
  bool write_all(chunk_totals& input_totals);
  void show_progress();
  void finish_after_failure();

  const read_request& request_;
  ordered_chunk_reader& readers_;
  output_sink& sink_;
  run_totals& totals_;
  std::string label_;
  std::optional<csv_columns> columns_;
  std::string messages_;
  progress_display* progress_ = nullptr;
  const text_source* text_ = nullptr;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t fields_done_ = 0;
};

}  // namespace eurox
