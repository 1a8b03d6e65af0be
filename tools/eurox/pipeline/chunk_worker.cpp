#include "pipeline/chunk_worker.hpp"

#include <utility>

#include "field/private_module_copy.hpp"
#include "pipeline/csv_passthrough.hpp"

namespace eurox {

chunk_worker::chunk_worker(field_reader reader) : reader_(std::move(reader)) {}

void chunk_worker::use_own_host(const std::string& module_path, const host_settings& settings) {
  std::unique_ptr<module_session> session = load_private_copy(module_path, settings);
  if (session == nullptr) {
    return;
  }
  try {
    reader_.use_routine(session->eurox_routine());
    own_host_ = std::move(session);
  } catch (const std::exception&) {
    // The copy offers no reader: the shared host reads on.
  }
}

void chunk_worker::read(const input_chunk& chunk, chunk_result& result) {
  result.out.clear();
  result.messages.clear();
  result.totals = {};
  result.input_bytes = chunk.bytes.size();
  result.failure = nullptr;
  try {
    if (chunk.csv == nullptr) {
      result.totals = read_chunk(reader_, line_chunk{chunk.bytes, chunk.source, chunk.first_line},
                                 result.out, result.messages);
      return;
    }
    csv_passthrough cells(reader_, chunk.csv->delimiter, chunk.csv->chosen, chunk.source,
                          chunk.first_line);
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
