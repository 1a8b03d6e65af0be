#include "pipeline/chunk_worker.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pipeline/read_chunk.hpp"

namespace eurox {

chunk_worker::chunk_worker(std::unique_ptr<module_session> own_host, field_reader reader,
                           outcome_printer printer, output_form form, encoding_converter to_utf8)
    : own_host_(std::move(own_host)),
      reader_(std::move(reader)),
      printer_(std::move(printer)),
      sink_(make_field_sink(form, printer_)),
      to_utf8_(std::move(to_utf8)) {}

namespace {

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
  printer_.start_chunk();
  try {
    if (chunk.csv == nullptr) {
      result.totals =
          read_chunk(reader_, *sink_, line_chunk{chunk.bytes, chunk.source, chunk.first_line},
                     result.out, result.messages);
      return;
    }
    csv_passthrough cells(reader_, *sink_, *chunk.csv, to_utf8_, chunk.source, chunk.first_line);
    try {
      cells.feed(chunk.bytes, result.out, result.messages);
      cells.finish(result.out, result.messages);
    } catch (...) {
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
  printer_.start_chunk();
  try {
    if (piece.csv == nullptr) {
      read_line_piece(piece, last, result);
    } else {
      read_csv_piece(piece, last, result);
    }
  } catch (...) {
    result.failure = std::current_exception();
  }
  if (last || result.failure) {
    drop_pieces();
  }
}

void chunk_worker::read_line_piece(const input_chunk& piece, bool last, chunk_result& result) {
  if (!streaming_) {
    streaming_ = true;
    stream_source_.assign(piece.source);
    long_field_.clear();
    long_length_ = 0;
    long_line_ = piece.first_line;
    long_ends_in_cr_ = false;
  }
  const std::string_view bytes = piece.bytes;
  const auto* line_feed =
      last ? static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size())) : nullptr;
  const std::size_t tail =
      line_feed != nullptr ? static_cast<std::size_t>(line_feed - bytes.data()) : bytes.size();
  if (tail > 0) {
    // Held up to a block, as a CSV cell is.
    const std::size_t most = csv_cell_scanner::kMostContent;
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
  if (line_feed != nullptr && long_ends_in_cr_) {
    --length;
  }
  const std::string_view first_bytes =
      std::string_view(long_field_).substr(0, std::min(length, long_field_.size()));
  const field_outcome outcome = length > first_bytes.size() ? reader_.read_long(first_bytes, length)
                                                            : reader_.read(first_bytes);
  try {
    sink_->field(result.out, result.messages, field_place{stream_source_, long_line_}, first_bytes,
                 first_bytes, outcome, length);
  } catch (...) {
    // Nothing of the line, rather than part of it.
    result.out.clear();
    result.messages.clear();
    throw;
  }
  result.totals.count(outcome, first_bytes);
  if (line_feed != nullptr) {
    const chunk_totals rest = read_chunk(
        reader_, *sink_, line_chunk{bytes.substr(tail + 1), stream_source_, long_line_ + 1},
        result.out, result.messages);
    result.totals += rest;
  }
}

void chunk_worker::read_csv_piece(const input_chunk& piece, bool last, chunk_result& result) {
  if (!streaming_) {
    streaming_ = true;
    stream_cells_.emplace(reader_, *sink_, *piece.csv, to_utf8_, piece.source, piece.first_line);
  }
  stream_cells_->feed(piece.bytes, result.out, result.messages);
  if (last) {
    stream_cells_->finish(result.out, result.messages);
    // The whole record's counts, with the records after it in the piece.
    result.totals = stream_cells_->totals();
  }
}

}  // namespace eurox
