// One input through the read pipeline: its records read in runs, each run a
// chunk for the ordered_chunk_reader, every chunk's output and then its
// messages written in input order, and its counts summed, here and nowhere
// else, so every --jobs gives the same streams byte for byte (and a
// terminal showing both the same picture). A failure is reported after the
// chunks read before it.
//
// An input shows at most --max-messages refusals, the first in input order,
// then says how many it left out.
//
// Nothing of an input is written before its first 4 KiB have been read
// (all of it when shorter), however they arrive: they decide whether it is
// refused as a whole (a UTF-32 byte order mark, a binary file, UTF-16
// without one). A terminal is not waited for: what a person types is text.
// A UTF-16 byte order mark is seen before that (see text_source), and so is
// UTF-16 read, converted into UTF-8.
//
// With a CSV header the columns are not known until the header has been
// read: until then the runs are read here, by a header_search, and only the
// runs after it go to the readers. A record longer than the reader's block
// comes in pieces, which this thread reads in order with its own reader,
// after every chunk before them has been written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/delimiter_finder.hpp"
#include "field/chunk_totals.hpp"
#include "input/encoding_converter.hpp"
#include "output/output_sink.hpp"
#include "output/progress_display.hpp"
#include "pipeline/chunk.hpp"
#include "pipeline/chunk_worker.hpp"
#include "pipeline/ordered_chunk_reader.hpp"
#include "pipeline/read_request.hpp"

namespace eurox {

class header_search;
class record_reader;
struct record_run;
class text_source;

// The counts of a whole run, over every input.
struct run_totals {
  chunk_totals fields;
  bool trouble = false;  // an input could not be opened, read or was refused as a whole
};

class input_pipeline {
 public:
  // Everything given must outlive the pipeline. `here` reads on this thread
  // what is too long for a chunk; `header_names` (from the input encoding
  // into UTF-8) is needed for a CSV header only.
  input_pipeline(const read_request& request, ordered_chunk_reader& readers, chunk_worker& here,
                 encoding_converter* header_names, output_sink& sink, run_totals& totals)
      : request_(request),
        readers_(readers),
        here_(here),
        header_names_(header_names),
        sink_(sink),
        totals_(totals) {}

  // Reads the input named `name` ("-": standard input) to its end.
  void read(const std::string& name);

 private:
  void read_text(int fd);
  void read_runs(record_reader& reader);
  // The CSV columns of this input, after its header when it has one.
  csv_columns columns_for(const header_search* header) const;
  void begin_text(const record_reader& reader, std::string_view first_run,
                  std::optional<header_search>& header);
  void admit_start(std::string_view start) const;
  // Whether the output is the input with only the chosen cells replaced.
  bool keeps_input() const noexcept { return request_.form == output_form::csv_rewrite; }
  // Input bytes that are no field: written as they came into such an output.
  void pass_through(std::string_view bytes) {
    if (keeps_input()) {
      sink_.buffer().append(bytes);
    }
  }
  void submit(std::string_view run, std::uint64_t first_line);
  // Submits the run the reader has just handed out, in the reader's buffer.
  void submit_read(record_reader& reader, std::string_view run, std::uint64_t first_line);
  // Reads a piece of a record too long for a chunk, or the run that ends it;
  // false once the output has failed.
  bool read_piece(std::string_view bytes, std::uint64_t first_line, bool last,
                  chunk_totals& input_totals);
  // Writes out a chunk's output, then its messages, and counts it; rethrows
  // what stopped it.
  void write_result(chunk_result& result, chunk_totals& input_totals);
  bool write_oldest(chunk_totals& input_totals);
  bool write_all(chunk_totals& input_totals);
  void show_progress();
  // Writes out the output so far, and clears the progress line, before
  // anything goes to standard error.
  void output_before_messages();
  // The chunk messages kept (messages_), to standard error after the output
  // before them.
  void emit_messages();
  void say(const std::string& message);
  void finish_after_failure();
  void keep_shown_messages(std::string& messages);

  const read_request& request_;
  ordered_chunk_reader& readers_;
  chunk_worker& here_;
  encoding_converter* header_names_;
  output_sink& sink_;
  run_totals& totals_;
  std::string label_;
  // The CSV mode's delimiter, found in this input or given, and the columns.
  std::optional<delimiter_finding_boundary> finder_;
  char delimiter_ = ';';
  std::optional<csv_columns> columns_;
  std::string messages_;
  std::uint64_t messages_shown_ = 0;  // refusal messages of this input written
  chunk_result piece_result_;
  // The buffer the record reader reads into next, traded for a chunk's.
  std::vector<char> spare_;
  bool in_pieces_ = false;  // the pieces of a long record are being read here
  progress_display* progress_ = nullptr;
  const text_source* text_ = nullptr;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t fields_done_ = 0;
};

}  // namespace eurox
