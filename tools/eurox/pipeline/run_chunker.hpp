// The stage that turns an input's runs (see record_reader) into what the
// readers read: a run of whole records becomes a chunk, which any reader may
// read; the runs of a record longer than a block become pieces, which the
// thread that feeds the readers reads in order itself (chunk_worker::
// read_piece): the one that begins the record, those that go on with it,
// and the whole run that ends it, the last piece. Each begins on the physical
// line that the line feeds before it say.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/record_reader.hpp"
#include "pipeline/chunk.hpp"

namespace eurox {

class run_chunker {
 public:
  enum class run_kind { chunk, piece, last_piece };
  struct placed {
    input_chunk chunk;
    run_kind kind;
  };

  // `source` names the input in messages and must outlive the chunks.
  explicit run_chunker(std::string_view source) noexcept : source_(source) {}

  // From here on the runs are CSV records split into `columns` (which must
  // outlive the chunks), the next beginning on `next_line`: the lines before
  // it passed through unread. Without a call, the runs are lines.
  void use_columns(const csv_columns& columns, std::uint64_t next_line) noexcept;
  // The input's encoding when it was found in it (see input_chunk::encoding),
  // which must outlive the chunks.
  void use_encoding(const hostsim::encoding* encoding) noexcept { encoding_ = encoding; }

  // The runs in input order, each once.
  placed place(const record_run& run) noexcept;

 private:
  std::string_view source_;
  const csv_columns* columns_ = nullptr;
  const hostsim::encoding* encoding_ = nullptr;
  std::uint64_t next_line_ = 1;
  bool in_pieces_ = false;  // the record of the last piece has not ended yet
};

}  // namespace eurox
