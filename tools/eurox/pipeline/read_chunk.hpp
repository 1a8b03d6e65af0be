// The reading loop: a run of whole input lines in, one output line per input
// line out. Independent of files and threads, so that chunks of one input can
// be read on several threads, each with its own field_reader, and their
// outputs written in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "field/chunk_totals.hpp"
#include "field/field_reader.hpp"
#include "output/field_sink.hpp"

namespace eurox {

struct line_chunk {
  std::string_view bytes;    // whole lines; only the input's last line may lack its LF
  std::string_view source;   // name for messages
  std::uint64_t first_line;  // number of the chunk's first line, from 1
};

// Every line (LF or CRLF removed) is one field, handed to `sink`, which
// appends to `out` and the messages for refused fields to `messages`. What stops it
// (running out of memory) leaves in them the lines before the one it
// stopped in, whole.
chunk_totals read_chunk(field_reader& reader, field_sink& sink, const line_chunk& chunk,
                        std::string& out, std::string& messages);

}  // namespace eurox
