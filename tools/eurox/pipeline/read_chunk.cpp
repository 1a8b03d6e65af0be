#include "pipeline/read_chunk.hpp"

#include <cstring>

namespace eurox {

chunk_totals read_chunk(field_reader& reader, line_printer& printer, const line_chunk& chunk,
                        std::string& out, std::string& messages) {
  chunk_totals totals;
  const char* p = chunk.bytes.data();
  const char* const end = p + chunk.bytes.size();
  field_place place{chunk.source, chunk.first_line};
  while (p < end) {
    const auto* line_feed = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* field_end = line_feed != nullptr ? line_feed : end;
    // A CR belongs to the line end only when the LF follows it.
    if (line_feed != nullptr && field_end > p && field_end[-1] == '\r') {
      --field_end;
    }
    const std::string_view field(p, static_cast<std::size_t>(field_end - p));
    const field_outcome outcome = reader.read(field);
    printer.print(out, messages, place, field, outcome);
    totals.count(outcome, field);
    ++place.line;
    p = line_feed != nullptr ? line_feed + 1 : end;
  }
  return totals;
}

}  // namespace eurox
