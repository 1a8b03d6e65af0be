// What a reading thread does with one chunk of an input: every line through
// the reader, or, in the CSV mode, every chosen cell of its records, each
// outcome handed to the thread's own sink. The same for the thread of
// the command itself, so one thread or many give the same output, messages
// and counts.
//
// A record longer than the reader's block comes in pieces, which the thread
// of the command reads in order with read_piece: of a line it keeps the
// first bytes and counts the rest; of a CSV record it writes what is not
// held back for a replacement as it comes (see csv_passthrough).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "input/encoding_converter.hpp"
#include "output/field_sink.hpp"
#include "output/outcome_printer.hpp"
#include "pipeline/chunk.hpp"
#include "pipeline/csv_passthrough.hpp"

namespace eurox {

class chunk_worker final : public chunk_reader {
 public:
  // `own_host`, when set, is the host `reader`'s routine lives in; the
  // worker keeps it as long as it reads. `to_utf8` converts from the input's
  // encoding, for the CSV mode's sign cells and messages. The fields go to a
  // sink of `form`, which writes with `printer`.
  chunk_worker(std::unique_ptr<module_session> own_host, field_reader reader,
               outcome_printer printer, output_form form, encoding_converter to_utf8);
  // The sink writes with the printer it holds.
  chunk_worker(const chunk_worker&) = delete;
  chunk_worker& operator=(const chunk_worker&) = delete;

  void read(const input_chunk& chunk, chunk_result& result) noexcept override;

  // The next piece of a record too long for a chunk. The first piece of a
  // stream begins at a record's start (on `first_line`, with the columns it
  // names); the next ones continue it. The `last` one ends with whole
  // records, or at the input's end, and ends the stream.
  void read_piece(const input_chunk& piece, bool last, chunk_result& result) noexcept;
  // Forgets a stream of pieces that an input's failure cut short.
  void drop_pieces() noexcept {
    streaming_ = false;
    stream_cells_.reset();
  }

 private:
  void read_line_piece(const input_chunk& piece, bool last, chunk_result& result);
  void read_csv_piece(const input_chunk& piece, bool last, chunk_result& result);

  std::unique_ptr<module_session> own_host_;  // declared first: outlives the routine's users
  field_reader reader_;
  outcome_printer printer_;
  std::unique_ptr<field_sink> sink_;  // writes with printer_
  encoding_converter to_utf8_;
  // The stream of pieces being read.
  bool streaming_ = false;
  std::optional<csv_passthrough> stream_cells_;
  std::string stream_source_;
  std::string long_field_;  // the first bytes of a line too long to hold
  std::size_t long_length_ = 0;
  std::uint64_t long_line_ = 0;
  bool long_ends_in_cr_ = false;
};

}  // namespace eurox
