#include "pipeline/chunk_worker.hpp"

#include <utility>

#include "output/line_printer.hpp"
#include "pipeline/csv_passthrough.hpp"
#include "pipeline/read_chunk.hpp"

namespace eurox {

chunk_worker::chunk_worker(std::unique_ptr<module_session> own_host, field_reader reader,
                           outcome_printer printer, encoding_converter to_utf8)
    : own_host_(std::move(own_host)),
      reader_(std::move(reader)),
      printer_(std::move(printer)),
      to_utf8_(std::move(to_utf8)) {}

void chunk_worker::read(const input_chunk& chunk, chunk_result& result) noexcept {
  result.out.clear();
  result.messages.clear();
  result.totals = {};
  result.input_bytes = chunk.bytes.size();
  result.failure = nullptr;
  printer_.start_chunk();
  try {
    if (chunk.csv == nullptr) {
      line_printer lines(printer_);
      result.totals =
          read_chunk(reader_, lines, line_chunk{chunk.bytes, chunk.source, chunk.first_line},
                     result.out, result.messages);
      return;
    }
    csv_passthrough cells(reader_, printer_, *chunk.csv, to_utf8_, chunk.source, chunk.first_line);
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

}  // namespace eurox
