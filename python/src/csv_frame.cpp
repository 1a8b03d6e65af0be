/*
 * Reads a CSV input into a csv_frame in three steps. read_records runs the tool's stages on one
 * thread, finds the columns and the header, and gathers every byte after it. The bytes are then
 * cut at record ends into stretches, and each stretch is read on its own thread into its own
 * stretch_result, once for the chosen cells and once for the text of the others. When the threads
 * have been joined, the results are put together in input order, so rows and cells come out as a
 * single thread would give them.
 */
#include "csv_frame.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>

#include "collecting_sink.hpp"
#include "common/tool_error.hpp"
#include "csv/csv_cell_scanner.hpp"
#include "csv/delimiter_finder.hpp"
#include "csv/header_match.hpp"
#include "csv/header_search.hpp"
#include "input/encoding_converter.hpp"
#include "input/encoding_detection.hpp"
#include "input/input_start_check.hpp"
#include "input/line_count.hpp"
#include "input/record_boundary.hpp"
#include "input/record_reader.hpp"
#include "input/text_source.hpp"
#include "pipeline/chunk.hpp"
#include "pipeline/columns_finding_stage.hpp"
#include "pipeline/csv_passthrough.hpp"

namespace morvanel_python {
namespace {

// Bytes per thread at least: below that a thread costs more than it saves.
constexpr std::size_t kBytesPerThread = 1 << 20;
// The cell scanner keeps every byte of a text cell: the frame holds it whole.
constexpr std::size_t kWholeCells = std::numeric_limits<std::size_t>::max();

// A cell's text in UTF-8 where it converts, else its bytes as they are.
std::string_view utf8_text(eurox::encoding_converter& to_utf8, std::string_view content) {
  // The view may be of `content` itself or of what the converter gave, so each caller copies it
  // before it converts again.
  const eurox::encoding_converter::result converted = to_utf8.convert(content);
  return converted.status == hostsim::status_code::ok ? converted.text : content;
}

// The header is the last record of what passed before the records read.
std::vector<std::string> header_names(std::string_view passed, char delimiter,
                                      eurox::encoding_converter& to_utf8) {
  eurox::csv_cell_scanner scanner(delimiter, kWholeCells);
  std::vector<std::string> names;
  scanner.scan(passed, true, [&](const eurox::csv_cell& cell) {
    // Each record's first cell throws away the names gathered so far, so the last record wins: of
    // a title line "Report" and then "a;b", the names left are "a" and "b".
    if (cell.column == 0) {
      names.clear();
    }
    names.emplace_back(utf8_text(to_utf8, cell.content));
  });
  return names;
}

// The input after its header, whole, and where its records may be cut.
struct records_read {
  // The stretches are views into these bytes, so they must stay as they are while a thread reads.
  std::string bytes;
  std::vector<std::size_t> record_ends;  // ends of whole runs, ascending
  std::uint64_t first_line = 1;
  char delimiter = ';';
  // Empty when the input ended without columns being found; read_csv_frame then returns a frame
  // with no rows.
  std::optional<eurox::csv_columns> columns;
  std::vector<std::string> names;
  // The encoding the cells are in: the one named, or found in the input's
  // start as the tool finds it.
  const hostsim::encoding* encoding = nullptr;
};

// Each run goes to the columns stage until the columns are known, and from then on straight into
// `bytes`. What the stage had held back comes in through `take`, so the bytes stay in input order.
records_read read_records(int fd, const std::string& label, const eurox::read_request& request) {
  // The tool's own stages, as its input pipeline runs them; the bytes that
  // pass through unread are the header's names here.
  eurox::text_source text(fd, request.input_utf16, request.input_encoding->name, label,
                          request.decompression);
  const eurox::input_start_check start(request.binary, request.input_utf16, label);
  std::optional<eurox::encoding_converter> to_utf8;
  // The stage below keeps working with this converter by pointer. Replacing it inside the optional
  // leaves it at the same address.
  to_utf8.emplace(request.input_encoding->name, "UTF-8");
  eurox::columns_finding_stage columns(*request.csv, &*to_utf8, text.mark(), false, label);
  eurox::record_reader reader(text.bytes(), columns.boundary(), eurox::record_reader::kDefaultBlock,
                              start.bytes_wanted(false));
  records_read records;
  records.encoding = request.input_encoding;
  const auto append = [&](const eurox::record_run& run) {
    records.bytes.append(run.bytes);
    // Only a whole run ends where a record does. With runs of 100 bytes (whole), 50 (not whole)
    // and 30 (whole), the ends are 100 and 180, and no stretch can be cut at 150.
    if (run.whole) {
      records.record_ends.push_back(records.bytes.size());
    }
  };
  const auto take = [&](const std::optional<eurox::columns_finding_stage::found>& found) {
    if (!found) {
      return;
    }
    records.columns = *found->columns;
    // Set before header_names is called, which splits the header by it.
    records.delimiter = found->columns->delimiter;
    records.first_line = found->rest_line;
    if (found->header_passed) {
      records.names = header_names(found->passed(), records.delimiter, *to_utf8);
    }
    // The run in which the columns were found can hold records too; they are the first of `bytes`.
    append(found->rest());
  };
  bool first = true;
  eurox::record_run run;
  while (reader.next(run)) {
    if (std::exchange(first, false)) {
      // The check comes before the first bytes reach the columns stage, so an input it refuses
      // throws before a header is looked for.
      start.admit(reader.start());
      // An encoding named by the caller or a byte order mark settles the matter, so the input's
      // start is asked only without both. When it looks like UTF-8, the request's encoding stays.
      if (!request.input_encoding_named && text.mark().empty()) {
        // The input's start says which it is, as the tool finds it.
        const eurox::found_encoding found = eurox::find_input_encoding(reader.start());
        if (!found.utf8) {
          records.encoding = found.encoding;
          to_utf8.emplace(found.encoding->name, "UTF-8");
          columns.use_header_names(&*to_utf8);
        }
      }
      take(columns.begin(run.bytes));
    }
    if (!columns.known()) {
      take(columns.take(run));
    } else {
      append(run);
    }
  }
  // An input may end before the stage has settled on its columns, so it is asked a last time.
  take(columns.finish());
  // The last end must be the size of `bytes`, or the tail after the last whole run would be in no
  // stretch. An empty input gets the single end 0 and so one empty stretch.
  if (records.record_ends.empty() || records.record_ends.back() != records.bytes.size()) {
    records.record_ends.push_back(records.bytes.size());
  }
  return records;
}

// Written by the one thread that reads the stretch and looked at only after the join, so it needs
// no lock.
struct stretch_result {
  // The line on which each record begins, ascending; the sink's cells, which know only their line,
  // find their row by it.
  std::vector<std::uint64_t> row_lines;
  std::size_t widest = 0;
  std::vector<text_cell> cells;  // rows counted within the stretch
  std::string texts;
  collecting_sink sink;
  eurox::chunk_totals totals;
  std::exception_ptr failure;
};

// Goes over the bytes twice: the passthrough sends the chosen cells to the sink, then the scanner
// counts the rows and keeps the other cells. An exception leaving a thread would end the process,
// so it is kept in `failure` for the caller to throw.
void read_stretch(std::string_view bytes, std::uint64_t first_line, std::size_t index,
                  const eurox::csv_columns& columns, const hostsim::encoding& encoding,
                  const eurox::read_request& request, const eurox::field_settings& field,
                  const std::string& label, host_pool& pool, stretch_result& result) noexcept {
  try {
    // Declared before the reader that uses its routine, so the host goes back to the pool only
    // after the reader is gone.
    const host_pool::lease host = pool.borrow();
    eurox::field_reader reader(
        host.routine(), field,
        eurox::encoding_converter(encoding.name, request.host_encoding->name));
    eurox::encoding_converter to_utf8(encoding.name, "UTF-8");
    {
      eurox::csv_passthrough chosen(reader, result.sink, columns, to_utf8, label, first_line);
      // Both strings are left unread: the frame takes its cells from the sink.
      std::string out;
      std::string messages;
      chosen.feed(bytes, out, messages);
      chosen.finish(out, messages);
      result.totals = chosen.totals();
    }
    for (collected_refusal& refused : result.sink.refusals) {
      // The copy is made first because the view is of refused.text itself when the text does not
      // convert.
      refused.text = std::string(utf8_text(to_utf8, refused.text));
    }
    eurox::csv_cell_scanner scanner(columns.delimiter, kWholeCells);
    std::size_t counted = 0;
    std::uint64_t line = first_line;
    scanner.scan(bytes, true, [&](const eurox::csv_cell& cell) {
      if (cell.column == 0) {
        line += eurox::line_feeds_in(bytes.substr(counted, cell.start - counted));
        counted = cell.start;
        result.row_lines.push_back(line);
      }
      result.widest = std::max(result.widest, cell.column + 1);
      if (columns.chosen.contains(cell.column)) {
        return;
      }
      const std::string_view text = utf8_text(to_utf8, cell.content);
      // The cell's place is the size of `texts` before its text is added, so this must come before
      // the append.
      result.cells.push_back(
          {result.row_lines.size() - 1, cell.column, index, result.texts.size(), text.size()});
      result.texts.append(text);
    });
  } catch (...) {
    result.failure = std::current_exception();
  }
}

// The record ends that cut `records` into about `parts` stretches.
std::vector<std::size_t> stretch_ends(const records_read& records, std::size_t parts) {
  std::vector<std::size_t> ends;
  const std::size_t target = records.bytes.size() / parts;
  for (const std::size_t end : records.record_ends) {
    // The next cut is the first record end at or past its share. For 10 bytes in 2 parts the share
    // is 5, so the ends 3, 6 and 10 give stretches ending at 6 and 10. Long records make fewer
    // stretches than `parts`, and a remainder can make one more.
    if (end >= (ends.size() + 1) * target || end == records.bytes.size()) {
      if (ends.empty() || ends.back() != end) {
        ends.push_back(end);
      }
    }
  }
  return ends;
}

}  // namespace

csv_frame read_csv_frame(int fd, const std::string& label, const eurox::read_request& request,
                         host_pool& pool) {
  records_read records = read_records(fd, label, request);
  csv_frame frame;
  frame.names = std::move(records.names);
  if (!records.columns) {
    return frame;  // no text at all
  }
  const eurox::csv_columns& columns = *records.columns;
  eurox::field_settings field = request.field;
  field.module = pool.facts();

  // One stretch per full MiB, up to `jobs`: 5 MiB with 8 jobs make 5 parts, and half a MiB gives
  // 0, raised to 1. `jobs` must be at least 1, as clamp needs its bounds in order.
  const std::size_t parts = std::clamp<std::size_t>(
      std::min<std::size_t>(request.jobs, records.bytes.size() / kBytesPerThread), 1, request.jobs);
  const std::vector<std::size_t> ends = stretch_ends(records, parts);
  // Sized by the cuts made, not by `parts`, and not resized while threads hold references to its
  // entries.
  std::vector<stretch_result> results(ends.size());
  std::vector<std::uint64_t> first_lines(ends.size());
  std::size_t start = 0;
  std::uint64_t line = records.first_line;
  for (std::size_t s = 0; s < ends.size(); ++s) {
    first_lines[s] = line;
    line += eurox::line_feeds_in(std::string_view(records.bytes).substr(start, ends[s] - start));
    start = ends[s];
  }
  auto stretch = [&](std::size_t s) {
    const std::size_t from = s == 0 ? 0 : ends[s - 1];
    read_stretch(std::string_view(records.bytes).substr(from, ends[s] - from), first_lines[s], s,
                 columns, *records.encoding, request, field, label, pool, results[s]);
  };
  std::vector<std::thread> others;
  std::exception_ptr not_started;
  try {
    for (std::size_t s = 1; s < ends.size(); ++s) {
      others.emplace_back(stretch, s);
    }
  } catch (...) {
    // Kept from leaving here, since destroying a thread not yet joined ends the process. It only
    // marks that stretches are left over.
    not_started = std::current_exception();
  }
  if (!ends.empty()) {
    stretch(0);
  }
  // Threads took stretches 1 to others.size(). With 4 stretches and one thread started, 2 and 3
  // are read here.
  for (std::size_t s = others.size() + 1; not_started && s < ends.size(); ++s) {
    stretch(s);
  }
  for (std::thread& thread : others) {
    thread.join();
  }

  frame.width = std::max(columns.header_cells, frame.names.size());
  std::size_t widest = 0;
  for (const stretch_result& result : results) {
    // Every thread has stopped by now, and of several failures the earliest stretch's is thrown.
    if (result.failure) {
      std::rethrow_exception(result.failure);
    }
    frame.width = std::max(frame.width, result.widest);
    frame.rows += result.row_lines.size();
    widest = std::max(widest, result.totals.widest);
  }
  // How wide the widest record is can only be told once every stretch is read, so a column number
  // beyond it is refused here.
  if (!request.csv->header) {
    const std::string unreached = eurox::unreached_columns_message(request.csv->columns, widest);
    if (!unreached.empty()) {
      throw eurox::input_error(label + ": " + unreached);
    }
  }
  frame.chosen.resize(frame.width);
  frame.values.resize(frame.width);
  for (std::size_t c = 0; c < frame.width; ++c) {
    frame.chosen[c] = columns.chosen.contains(c);
    if (frame.chosen[c]) {
      // Filled with NaN first, so a record too short to have the column keeps it. Columns not
      // chosen keep an empty vector.
      frame.values[c].assign(frame.rows, std::numeric_limits<double>::quiet_NaN());
    }
  }
  // Rows in the stretches before this one: after a stretch of 3 rows, row 1 of the next is row 4
  // of the frame.
  std::size_t row_base = 0;
  for (stretch_result& result : results) {
    std::size_t r = 0;
    for (const collected_cell& cell : result.sink.cells) {
      // Cells and row_lines both ascend by line, so `r` only moves forward and the match takes one
      // pass.
      while (r < result.row_lines.size() && result.row_lines[r] < cell.line) {
        ++r;
      }
      // The two passes over a stretch must agree on where records begin. The sink counts columns
      // from 1, so 0 is refused before 1 is taken off.
      if (r == result.row_lines.size() || result.row_lines[r] != cell.line || cell.column == 0 ||
          cell.column > frame.width) {
        throw std::logic_error("a cell read on line " + std::to_string(cell.line) +
                               " belongs to no record scanned");
      }
      const std::size_t column = cell.column - 1;
      frame.values[column][row_base + r] = cell.value;
      if (cell.refusal != kNotRefused) {
        collected_refusal& refused = result.sink.refusals[cell.refusal];
        frame.refusals.push_back({row_base + r, column, cell.line, refused.status,
                                  std::move(refused.reason), std::move(refused.text)});
      }
    }
    for (text_cell& cell : result.cells) {
      cell.row += row_base;
      frame.cells.push_back(cell);
    }
    // Added for every stretch, even an empty one, so that a cell's `stretch` stays the index of
    // its text.
    frame.texts.push_back(std::move(result.texts));
    if (result.totals.unclosed_quotes > 0) {
      frame.unclosed_quote_line = result.totals.unclosed_quote_line;
    }
    row_base += result.row_lines.size();
  }
  frame.why_no_own_hosts = pool.take_why_not();
  return frame;
}

}  // namespace morvanel_python
