// What a reading thread does with one chunk of an input: every line through
// the reader, or, in the CSV mode, every chosen cell of its records. The
// same for the thread of the command itself, so one thread or many give the
// same output, messages and counts.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "pipeline/read_chunk.hpp"

namespace eurox {

// The CSV mode's columns, fixed for the rest of an input once known.
struct csv_columns {
  char delimiter = ';';
  std::vector<bool> chosen;  // by 0-based column
};

struct input_chunk {
  std::string_view bytes;    // whole records; only the input's last may lack its end
  std::string_view source;   // name for messages
  std::uint64_t first_line;  // physical line on which the chunk begins, from 1
  const csv_columns* csv;    // null: the line mode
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

class chunk_worker {
 public:
  explicit chunk_worker(field_reader reader);

  // Reads the fields through a copy of the module in a host of its own from
  // now on; keeps the shared host when that cannot be had. Only before read().
  void use_own_host(const std::string& module_path, const host_settings& settings);

  // Replaces `result`'s contents; reuses its buffers.
  void read(const input_chunk& chunk, chunk_result& result);

 private:
  std::unique_ptr<module_session> own_host_;
  field_reader reader_;
};

}  // namespace eurox
