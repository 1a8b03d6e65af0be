// The last stage of an input, on the thread that feeds the readers: its
// chunks go to the readers, and their results are written in input order,
// each chunk's output and then its messages, and counted, here and nowhere
// else, so every --jobs gives the same streams byte for byte (and a terminal
// showing both the same picture). The pieces of a record longer than a block
// are read here, after every chunk before them has been written. At most
// window() chunks are in flight; before a read that may wait, everything
// read so far goes out, as it would on one thread.
//
// An input shows at most --max-messages refusals, the first in input order,
// then says how many it left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "field/chunk_totals.hpp"
#include "output/output_sink.hpp"
#include "output/progress_display.hpp"
#include "pipeline/chunk.hpp"
#include "pipeline/chunk_worker.hpp"
#include "pipeline/deferred_notes.hpp"
#include "pipeline/ordered_chunk_reader.hpp"
#include "pipeline/read_request.hpp"
#include "pipeline/run_chunker.hpp"

namespace eurox {

class record_reader;
class text_source;

// The counts of a whole run, over every input.
struct run_totals {
  chunk_totals fields;
  bool trouble = false;  // an input could not be opened, read or was refused as a whole
};

class result_writer {
 public:
  // Everything given must outlive the writer; `here` reads the pieces.
  result_writer(const read_request& request, ordered_chunk_reader& readers, chunk_worker& here,
                output_sink& sink, run_totals& totals, deferred_notes& notes)
      : request_(request),
        readers_(readers),
        here_(here),
        sink_(sink),
        totals_(totals),
        notes_(notes) {}

  // An input begins; `label` names it and, with `progress`, lasts until
  // end_input().
  void begin_input(std::string_view label, progress_display& progress);
  void end_input() noexcept { progress_ = nullptr; }
  // The input's text while it is read, null after: whether a read waits,
  // and how much of the input its bytes stand for.
  void read_from(const text_source* text) noexcept { text_ = text; }

  // Before the next read of the text: the chunks read by now are written,
  // and all of them when the read may wait. False once the output has failed.
  bool before_read();
  // A chunk to the readers, or a piece read here. `reader`, when set, holds
  // the chunk's bytes in its buffer, which goes to the readers with them, so
  // that no byte is copied. False once the output has failed.
  bool write(const run_chunker::placed& run, record_reader* reader);
  // Input bytes that are no field, written as they came when the output is
  // the input rewritten; `whole_records` when they end with a record's end
  // (not with a byte order mark alone).
  void pass_through(std::string_view bytes, bool whole_records);
  // Progress while runs are held back: `text_bytes` are done; of them,
  // progress_back's are counted again when their chunk is written.
  void progress_to(std::uint64_t text_bytes);
  void progress_back(std::uint64_t text_bytes) noexcept { bytes_done_ -= text_bytes; }
  // The input has ended: every chunk is written, then what is said of the
  // input as a whole. False once the output has failed.
  bool finish_input();

  // After a failure: the messages kept go out; the chunks still in flight
  // belong to no output.
  void finish_after_failure();
  // A message to standard error, after all the output before it.
  void say(const std::string& message);
  // The notes other threads left (deferred_notes), said likewise.
  void say_notes();

 private:
  bool read_piece(const input_chunk& piece, bool last);
  // Writes out a chunk's output, then its messages, and counts it; rethrows
  // what stopped it. `whole_records` unless it is a part of a record too
  // long for a chunk.
  void write_result(chunk_result& result, bool whole_records);
  // False once the output has failed. Rethrows what stopped the chunk after
  // its output and messages.
  bool write_oldest();
  bool write_all();
  void show_progress();
  // Writes out the output so far, and clears the progress line, before
  // anything goes to standard error.
  void output_before_messages();
  // The chunk messages kept (messages_), to standard error after the output
  // before them.
  void emit_messages();
  void keep_shown_messages(std::string& messages);

  const read_request& request_;
  ordered_chunk_reader& readers_;
  chunk_worker& here_;
  output_sink& sink_;
  run_totals& totals_;
  deferred_notes& notes_;
  std::string_view label_;
  progress_display* progress_ = nullptr;
  const text_source* text_ = nullptr;
  chunk_totals input_totals_;
  std::string messages_;
  std::uint64_t messages_shown_ = 0;  // refusal messages of this input written
  chunk_result piece_result_;
  // The buffer the record reader reads into next, traded for a chunk's.
  std::vector<char> spare_;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t fields_done_ = 0;
};

}  // namespace eurox
