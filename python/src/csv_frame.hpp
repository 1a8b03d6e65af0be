// A CSV input as a data frame, read by the tool's CSV stages: the text
// source (compression, byte order marks, UTF-16), the delimiter finder, the
// header search and the binary check, then the records after the header cut
// at their ends into one stretch per thread, each read by a csv_passthrough
// of its own (the chosen cells, every record rule of `eurox read --csv`)
// into a collecting_sink, and scanned by the cell scanner for the text of the
// other cells. The caller lets go of the interpreter's lock: nothing here
// touches a Python object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_pool.hpp"
#include "pipeline/read_request.hpp"

namespace morvanel_python {

// A cell's text in UTF-8 where it converts, else as the input had it; it
// lies in its stretch's `texts`.
struct text_cell {
  std::size_t row;
  std::size_t column;  // from 0
  std::size_t stretch;
  std::size_t at;
  std::size_t size;
};

struct frame_refusal {
  std::size_t row;
  std::size_t column;  // from 0
  std::uint64_t line;
  std::optional<std::uint32_t> status;
  std::string reason;
  std::string text;  // as text_cell's
};

struct csv_frame {
  // The header's cells, or none without a header.
  std::vector<std::string> names;
  std::size_t width = 0;  // the header's cells, or more when a record has more
  std::size_t rows = 0;
  std::vector<bool> chosen;  // by column
  // Of each chosen column, a value per row (NaN where the record had none).
  std::vector<std::vector<double>> values;
  // The cells of the columns not chosen, in input order.
  std::vector<text_cell> cells;
  std::vector<std::string> texts;  // by stretch
  std::vector<frame_refusal> refusals;
  // The line of a quote the input ended inside of: the rest of the input
  // was not read.
  std::optional<std::uint64_t> unclosed_quote_line;
  std::string why_no_own_hosts;
};

// Reads the input open at `fd` (the caller closes it), named `label` in
// messages. Throws eurox::input_error for an input refused as a whole (no
// header found, binary, a byte order mark that cannot be read),
// std::system_error when reading fails, and what a thread threw.
csv_frame read_csv_frame(int fd, const std::string& label, const eurox::read_request& request,
                         host_pool& pool);

}  // namespace morvanel_python
