#include "pipeline/read_chunk.hpp"

#include <cstring>

#include "output/line_sink.hpp"

namespace eurox {

namespace {

// The loop for a sink of type Sink: for the line sink, the one of nearly
// every run, its calls are inlined (a call a line cost 3 % of the run's
// instructions).
template <typename Sink>
chunk_totals read_lines(field_reader& reader, Sink& sink, const line_chunk& chunk, std::string& out,
                        std::string& messages) {
  chunk_totals totals;
  const char* p = chunk.bytes.data();
  const char* const end = p + chunk.bytes.size();
  field_place place{chunk.source, chunk.first_line};
  // The output and messages of the lines before the one being read.
  std::size_t out_whole = out.size();
  std::size_t messages_whole = messages.size();
  try {
    while (p < end) {
      const auto* line_feed = static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* field_end = line_feed != nullptr ? line_feed : end;
      // A CR belongs to the line end only when the LF follows it.
      if (line_feed != nullptr && field_end > p && field_end[-1] == '\r') {
        --field_end;
      }
      const std::string_view field(p, static_cast<std::size_t>(field_end - p));
      const field_outcome outcome = reader.read(field);
      sink.field(out, messages, place, field, field, outcome);
      totals.count(outcome, field);
      ++place.line;
      p = line_feed != nullptr ? line_feed + 1 : end;
      out_whole = out.size();
      messages_whole = messages.size();
    }
  } catch (...) {
    out.resize(out_whole);
    messages.resize(messages_whole);
    throw;
  }
  return totals;
}

}  // namespace

chunk_totals read_chunk(field_reader& reader, field_sink& sink, const line_chunk& chunk,
                        std::string& out, std::string& messages) {
  if (auto* lines = dynamic_cast<line_sink*>(&sink)) {
    return read_lines(reader, *lines, chunk, out, messages);
  }
  return read_lines(reader, sink, chunk, out, messages);
}

}  // namespace eurox
