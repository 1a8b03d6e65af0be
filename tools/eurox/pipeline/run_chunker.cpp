#include "pipeline/run_chunker.hpp"

#include "input/line_count.hpp"

namespace eurox {

void run_chunker::use_columns(const csv_columns& columns, std::uint64_t next_line) noexcept {
  columns_ = &columns;
  next_line_ = next_line;
}

run_chunker::placed run_chunker::place(const record_run& run) noexcept {
  const input_chunk chunk{run.bytes, source_, next_line_, columns_, encoding_};
  // Only the input's last run may end without a line feed, so the lines a
  // run begins on are counted by line feeds alone; a piece of a CSV record
  // may hold some inside quotes.
  next_line_ += line_feeds_in(run.bytes);
  if (run.whole && !in_pieces_) {
    return {chunk, run_kind::chunk};
  }
  in_pieces_ = !run.whole;
  return {chunk, run.whole ? run_kind::last_piece : run_kind::piece};
}

}  // namespace eurox
