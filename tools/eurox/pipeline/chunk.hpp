// A chunk of an input, what reading it gave, and what reads it: the pieces
// the scheduler moves between threads without knowing how a chunk is read.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "csv/column_choice.hpp"
#include "field/chunk_totals.hpp"

namespace hostsim {
struct encoding;
}

namespace eurox {

// The CSV mode's columns, fixed for the rest of an input once known.
struct csv_columns {
  char delimiter = ';';
  column_set chosen;
  // With a header: its cells, and those up to its last that is not empty. A
  // record whose count of cells differs from it (empty cells at the end
  // aside) is not read. 0 without a header.
  std::size_t header_cells = 0;
  std::size_t header_filled = 0;
  // The sign column (0-based), or column_set::kNone, as messages name it;
  // its texts that make a record's values negative, folded (fold_name).
  std::size_t sign_column = column_set::kNone;
  std::string sign_name;
  std::vector<std::string> sign_values;
};

struct input_chunk {
  std::string_view bytes;    // whole records; only the input's last may lack its end
  std::string_view source;   // name for messages
  std::uint64_t first_line;  // physical line on which the chunk begins, from 1
  const csv_columns* csv;    // null: the line mode
  // The input's encoding, named or found in it; null: the one the readers
  // were made for (the run's --input-encoding).
  const hostsim::encoding* encoding = nullptr;
};

// What one chunk gave: its output, its messages in input order, its counts,
// and what stopped it (its output and messages up to there are kept).
struct chunk_result {
  std::string out;
  std::string messages;
  chunk_totals totals;
  std::uint64_t input_bytes = 0;
  std::exception_ptr failure;
};

// Reads chunks on one thread.
class chunk_reader {
 public:
  virtual ~chunk_reader() = default;
  // Replaces `result`'s contents; reuses its buffers. Never throws: what
  // stops the chunk is kept in result.failure.
  virtual void read(const input_chunk& chunk, chunk_result& result) noexcept = 0;
};

// Makes the reader of one thread, on that thread. Throws what keeps it from
// being made.
using chunk_reader_factory = std::function<std::unique_ptr<chunk_reader>()>;

}  // namespace eurox
