// One input through the read pipeline, a chain of stages on the thread that
// feeds the readers:
//
//   text_source             the file's bytes, decompressed, UTF-16 decoded, the
//                           byte order mark set aside
//   input_start_check       the text's first 4 KiB: whether it is read at all
//   record_reader           the text in runs of whole records, or pieces of one
//   columns_finding_stage   (CSV) the delimiter, the header, the columns
//   run_chunker             runs into chunks and pieces, with their lines
//   result_writer           chunks to the readers, results written in order
//
// A failure is reported after the chunks read before it.
//
// Nothing of an input is written before its first 4 KiB have been read
// (all of it when shorter), however they arrive: they decide whether it is
// refused as a whole (a UTF-32 byte order mark, a binary file, UTF-16
// without one). A terminal is not waited for: what a person types is text.
// A UTF-16 byte order mark is seen before that (see text_source), and so is
// UTF-16 read, converted into UTF-8.
#pragma once

#include <optional>
#include <string>

#include "input/encoding_converter.hpp"
#include "input/record_reader.hpp"
#include "output/output_sink.hpp"
#include "pipeline/chunk_worker.hpp"
#include "pipeline/columns_finding_stage.hpp"
#include "pipeline/ordered_chunk_reader.hpp"
#include "pipeline/read_request.hpp"
#include "pipeline/result_writer.hpp"
#include "pipeline/run_chunker.hpp"

namespace eurox {

class input_pipeline {
 public:
  // Everything given must outlive the pipeline. `here` reads on this thread
  // what is too long for a chunk; `header_names` (from the input encoding
  // into UTF-8) is needed for a CSV header only; `notes` are said at each
  // input's end.
  input_pipeline(const read_request& request, ordered_chunk_reader& readers, chunk_worker& here,
                 encoding_converter* header_names, output_sink& sink, run_totals& totals,
                 deferred_notes& notes)
      : request_(request),
        readers_(readers),
        header_names_(header_names),
        sink_(sink),
        totals_(totals),
        writer_(request, readers, here, sink, totals, notes) {}

  // Reads the input named `name` ("-": standard input) to its end.
  void read(const std::string& name);

 private:
  void read_text(int fd);
  // A run read: held by the columns stage while it looks for the columns,
  // else chunked and written. False once the output has failed.
  void find_encoding(std::string_view start, std::string_view mark, run_chunker& chunker);
  bool hand_on(const record_run& run, record_reader& reader, run_chunker& chunker);
  // What the columns stage hands on once it knows the columns.
  bool hand_on(const std::optional<columns_finding_stage::found>& found, run_chunker& chunker);
  void say(const std::string& message) { writer_.say(message); }
  void finish_after_failure() { writer_.finish_after_failure(); }

  const read_request& request_;
  ordered_chunk_reader& readers_;
  encoding_converter* header_names_;
  output_sink& sink_;
  run_totals& totals_;
  std::string label_;
  result_writer writer_;
  // Kept until the next input: a long record's pieces may still refer to
  // its columns when an input stops short.
  std::optional<columns_finding_stage> columns_;
  // The conversion this input's header names are compared in when its
  // encoding was found in it.
  std::optional<encoding_converter> found_header_names_;
};

}  // namespace eurox
