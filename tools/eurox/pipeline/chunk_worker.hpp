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
#include <functional>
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

// What a worker reads the fields of an input in one encoding with: the
// reader (into the host's encoding), the printer, the sink of the output's
// form that writes with it, and `to_utf8`, from the input's encoding, for the
// CSV mode's sign cells and messages.
struct field_reading {
  field_reading(field_reader field_reader, outcome_printer field_printer, output_form form,
                encoding_converter input_to_utf8);
  // The sink writes with the printer beside it.
  field_reading(const field_reading&) = delete;
  field_reading& operator=(const field_reading&) = delete;

  field_reader reader;
  outcome_printer printer;
  std::unique_ptr<field_sink> sink;
  encoding_converter to_utf8;
};

// Makes the field_reading for an input in `encoding`. Throws what keeps it
// from being made (std::bad_alloc).
using field_reading_maker =
    std::function<std::unique_ptr<field_reading>(const hostsim::encoding& encoding)>;

class chunk_worker final : public chunk_reader {
 public:
  // `own_host`, when set, is the host the readers' routine lives in; the
  // worker keeps it as long as it reads. `first` reads input in `encoding`,
  // the one a chunk that names none is in; a chunk of another encoding (an
  // input whose encoding was found in it) is read with what `make_reading`
  // makes for it, until a chunk of another comes.
  chunk_worker(std::unique_ptr<module_session> own_host, std::unique_ptr<field_reading> first,
               const hostsim::encoding& encoding, field_reading_maker make_reading);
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
  // What reads `chunk`: the reading of its encoding, made when it is not
  // the last one's.
  field_reading& reading_for(const input_chunk& chunk);
  void read_line_piece(field_reading& reading, const input_chunk& piece, bool last,
                       chunk_result& result);
  void read_csv_piece(field_reading& reading, const input_chunk& piece, bool last,
                      chunk_result& result);

  std::unique_ptr<module_session> own_host_;  // declared first: outlives the routine's users
  field_reading_maker make_reading_;
  const hostsim::encoding* encoding_;  // of the chunks that name none
  const hostsim::encoding* reading_encoding_;
  std::unique_ptr<field_reading> reading_;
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
