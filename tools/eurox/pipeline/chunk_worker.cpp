/*
 * Turns input into a chunk_result: read takes a chunk of whole records in one call, while
 * read_piece takes an overlong record over several calls and carries its state in streaming_,
 * stream_cells_ and the long_ members. Both get a field_reading through the chunk's encoding, then
 * branch on whether it names CSV columns: lines go to read_chunk, cells to a csv_passthrough.
 * Exceptions end up in result.failure, so a caller has to look there. Pieces must come in input
 * order, up to one marked last.
 */
#include "pipeline/chunk_worker.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pipeline/read_chunk.hpp"

namespace eurox {

// The sink is made from the member printer, not the parameter, which has been moved from; this
// relies on printer being declared before sink.
field_reading::field_reading(field_reader field_reader, outcome_printer field_printer,
                             output_form form, encoding_converter input_to_utf8)
    : reader(std::move(field_reader)),
      printer(std::move(field_printer)),
      sink(make_field_sink(form, printer)),
      to_utf8(std::move(input_to_utf8)) {}

// Only the address of `encoding` is kept, so it must outlive the worker.
chunk_worker::chunk_worker(std::unique_ptr<module_session> own_host,
                           std::unique_ptr<field_reading> first, const hostsim::encoding& encoding,
                           field_reading_maker make_reading)
    : own_host_(std::move(own_host)),
      make_reading_(std::move(make_reading)),
      encoding_(&encoding),
      reading_encoding_(&encoding),
      reading_(std::move(first)) {}

field_reading& chunk_worker::reading_for(const input_chunk& chunk) {
  // Encodings are compared by address, so two equal objects at different addresses count as
  // different.
  const hostsim::encoding* wanted = chunk.encoding != nullptr ? chunk.encoding : encoding_;
  if (wanted != reading_encoding_) {
    // The old one goes first: a worker holds one reading at a time.
    reading_.reset();
    reading_ = make_reading_(*wanted);
    reading_encoding_ = wanted;
  }
  return *reading_;
}

namespace {

// Runs before anything can throw, so a failed chunk still reports its input_bytes and shows
// nothing left over from the chunk before.
void start_result(chunk_result& result, std::size_t input_bytes) noexcept {
  result.out.clear();
  result.messages.clear();
  result.totals = {};
  result.input_bytes = input_bytes;
  result.failure = nullptr;
}

}  // namespace

void chunk_worker::read(const input_chunk& chunk, chunk_result& result) noexcept {
  start_result(result, chunk.bytes.size());
  try {
    field_reading& reading = reading_for(chunk);
    reading.printer.start_chunk();
    if (chunk.csv == nullptr) {
      result.totals = read_chunk(reading.reader, *reading.sink,
                                 line_chunk{chunk.bytes, chunk.source, chunk.first_line},
                                 result.out, result.messages);
      return;
    }
    csv_passthrough cells(reading.reader, *reading.sink, *chunk.csv, reading.to_utf8, chunk.source,
                          chunk.first_line);
    try {
      cells.feed(chunk.bytes, result.out, result.messages);
      cells.finish(result.out, result.messages);
    } catch (...) {
      // Keeps the counts reached before the failure, then lets the outer handler store the
      // exception.
      result.totals = cells.totals();
      throw;
    }
    result.totals = cells.totals();
  } catch (...) {
    result.failure = std::current_exception();
  }
}

void chunk_worker::read_piece(const input_chunk& piece, bool last, chunk_result& result) noexcept {
  start_result(result, piece.bytes.size());
  try {
    // The stream's pieces are of one input: its first one chose the reading.
    field_reading& reading = streaming_ ? *reading_ : reading_for(piece);
    reading.printer.start_chunk();
    if (piece.csv == nullptr) {
      read_line_piece(reading, piece, last, result);
    } else {
      read_csv_piece(reading, piece, last, result);
    }
  } catch (...) {
    result.failure = std::current_exception();
  }
  // A failure ends the stream too, so the next piece is taken as the start of a new record.
  if (last || result.failure) {
    drop_pieces();
  }
}

void chunk_worker::read_line_piece(field_reading& reading, const input_chunk& piece, bool last,
                                   chunk_result& result) {
  if (!streaming_) {
    streaming_ = true;
    stream_source_.assign(piece.source);
    long_field_.clear();
    long_length_ = 0;
    long_line_ = piece.first_line;
    long_ends_in_cr_ = false;
  }
  const std::string_view bytes = piece.bytes;
  // Only the last piece is searched: an earlier one is taken whole as part of the line, so it must
  // hold no line feed.
  const auto* line_feed =
      last ? static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size())) : nullptr;
  const std::size_t tail =
      line_feed != nullptr ? static_cast<std::size_t>(line_feed - bytes.data()) : bytes.size();
  if (tail > 0) {
    // Held up to a block, as a CSV cell is.
    const std::size_t most = csv_cell_scanner::kMostContent;
    // The inner min keeps the unsigned subtraction from wrapping. With room for 10 bytes and a
    // tail of 25, 10 are stored and long_length_ still grows by 25.
    const std::size_t room = most - std::min(long_field_.size(), most);
    long_field_.append(bytes.substr(0, std::min(tail, room)));
    long_length_ += tail;
    long_ends_in_cr_ = bytes[tail - 1] == '\r';
  }
  if (!last) {
    return;
  }
  // The line ends here: a CR before its LF belongs to the line end.
  std::size_t length = long_length_;
  // The CR may have come in an earlier piece: "12", "3\r", then "\n45\n" counts 4 bytes, drops to
  // 3 and reads "123"; "45" is left for read_chunk. Without a line feed, a final CR stays in the
  // field.
  if (line_feed != nullptr && long_ends_in_cr_) {
    --length;
  }
  const std::string_view first_bytes =
      std::string_view(long_field_).substr(0, std::min(length, long_field_.size()));
  // A length above the bytes held means some were dropped, so the reader is told the true length.
  const field_outcome outcome = length > first_bytes.size()
                                    ? reading.reader.read_long(first_bytes, length)
                                    : reading.reader.read(first_bytes);
  try {
    reading.sink->field(result.out, result.messages, field_place{stream_source_, long_line_},
                        first_bytes, first_bytes, outcome, length);
  } catch (...) {
    // Nothing of the line, rather than part of it.
    result.out.clear();
    result.messages.clear();
    throw;
  }
  result.totals.count(outcome, first_bytes);
  if (line_feed != nullptr) {
    const chunk_totals rest =
        read_chunk(reading.reader, *reading.sink,
                   line_chunk{bytes.substr(tail + 1), stream_source_, long_line_ + 1}, result.out,
                   result.messages);
    result.totals += rest;
  }
}

void chunk_worker::read_csv_piece(field_reading& reading, const input_chunk& piece, bool last,
                                  chunk_result& result) {
  if (!streaming_) {
    streaming_ = true;
    stream_cells_.emplace(reading.reader, *reading.sink, *piece.csv, reading.to_utf8, piece.source,
                          piece.first_line);
  }
  stream_cells_->feed(piece.bytes, result.out, result.messages);
  // Earlier pieces report zero counts, so summing the results of a stream counts each record once.
  if (last) {
    stream_cells_->finish(result.out, result.messages);
    // The whole record's counts, with the records after it in the piece.
    result.totals = stream_cells_->totals();
  }
}

}  // namespace eurox
