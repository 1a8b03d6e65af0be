#include "pipeline/input_pipeline.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "common/platform_io.hpp"
#include "common/tool_error.hpp"
#include "common/utf8_decode.hpp"
#include "csv/header_search.hpp"
#include "input/binary_input_check.hpp"
#include "input/byte_order_mark.hpp"
#include "input/input_file.hpp"
#include "input/line_count.hpp"
#include "input/record_boundary.hpp"
#include "input/record_reader.hpp"
#include "input/text_source.hpp"
#include "output/messages.hpp"

namespace eurox {

void input_pipeline::read(const std::string& name) {
  std::optional<input_file> input;
  try {
    input.emplace(name);
  } catch (const std::system_error& error) {
    say(input_label(name) + ": " + error.code().message());
    totals_.trouble = true;
    return;
  }
  label_ = input->label();
  messages_shown_ = 0;
  bytes_done_ = 0;
  fields_done_ = 0;
  progress_display progress(progress_allowed(request_.quiet), label_, input->regular_size());
  progress_ = &progress;
  // A file's size tells how many chunks it makes (a compressed one, at least).
  readers_.expect(input->regular_size() / record_reader::kDefaultBlock,
                  record_reader::kDefaultBlock);
  try {
    read_text(input->fd());
  } catch (const std::system_error& error) {
    finish_after_failure();
    say(label_ + ": " + error.code().message());
    totals_.trouble = true;
  } catch (const input_error& error) {
    finish_after_failure();
    say(error.what());
    totals_.trouble = true;
  }
  // The next input's output is in its own encoding.
  sink_.write_as(std::nullopt);
  progress_ = nullptr;
}

// The input's text as its start decides (see text_source), read in runs of
// whole records. In CSV mode the output of UTF-16 input is UTF-16 too.
void input_pipeline::read_text(int fd) {
  text_source text(fd, request_.input_utf16, request_.input_encoding->name, label_,
                   request_.decompression);
  if (request_.form == output_form::csv_rewrite && text.utf16()) {
    if (!is_utf8(request_.print.missing_text)) {
      throw input_error(label_ + ": is " + std::string(utf16_name(*text.utf16())) +
                        ", and so is its CSV output: the --missing text must be UTF-8 to be "
                        "written into it");
    }
    sink_.write_as(text.utf16());
  }
  std::optional<line_boundary> lines;
  std::optional<csv_record_boundary> records;
  record_boundary* boundary = nullptr;
  finder_.reset();
  if (!request_.csv) {
    boundary = &lines.emplace();
  } else if (request_.csv->delimiter) {
    boundary = &records.emplace(*request_.csv->delimiter);
  } else {
    boundary = &finder_.emplace();
  }
  // The start decides whether the input is read at all. The byte order mark
  // is looked for with --binary too. The delimiter is found in the first
  // records, which the reader's block holds.
  static_assert(record_reader::kDefaultBlock >= kDelimiterSampleBytes);
  constexpr std::size_t kMarkBytes = 4;
  const std::size_t start_bytes = is_terminal(fd)   ? 0
                                  : request_.binary ? kMarkBytes
                                                    : kBinaryCheckBytes;
  record_reader reader(text.bytes(), *boundary, record_reader::kDefaultBlock, start_bytes);
  text_ = &text;
  try {
    read_runs(reader);
  } catch (...) {
    text_ = nullptr;
    throw;
  }
  text_ = nullptr;
}

csv_columns input_pipeline::columns_for(const header_search* header) const {
  const csv_settings& csv = *request_.csv;
  csv_columns columns;
  columns.delimiter = delimiter_;
  if (header != nullptr) {
    columns.chosen = header->chosen();
    columns.header_cells = header->cells();
    columns.header_filled = header->filled_cells();
  } else {
    columns.chosen = numbered_columns(csv.columns);
  }
  if (csv.sign) {
    const column_choice& sign = csv.sign->column;
    columns.sign_column = header != nullptr ? header->sign_column() : sign.number - 1;
    columns.sign_name = sign.by_name() ? quoted_name(sign.name) : std::to_string(sign.number);
    for (const std::string& value : csv.sign->values) {
      columns.sign_values.push_back(fold_name(value));
    }
  }
  return columns;
}

void input_pipeline::read_runs(record_reader& reader) {
  std::optional<header_search> header;
  columns_.reset();
  in_pieces_ = false;
  here_.drop_pieces();
  chunk_totals input_totals;
  std::exception_ptr read_failure;
  std::uint64_t next_line = 1;
  record_run run;
  bool first = true;
  for (;;) {
    while (readers_.oldest_ready()) {
      if (!write_oldest(input_totals)) {
        return;
      }
    }
    // Before a read that may wait (a terminal, a slow pipe), everything read
    // so far goes out, as it would on one thread.
    if (!readers_.empty() && !text_->input_ready()) {
      if (!write_all(input_totals)) {
        return;
      }
    }
    bool more = false;
    try {
      more = reader.next(run);
    } catch (const std::system_error&) {
      read_failure = std::current_exception();
    } catch (const input_error&) {
      read_failure = std::current_exception();  // invalid UTF-16 from here on
    }
    if (!more) {
      break;
    }
    const std::string_view bytes = run.bytes;
    if (first) {
      first = false;
      begin_text(reader, bytes, header);
    }
    if (header) {
      next_line += line_feeds_in(bytes);
      bytes_done_ = reader.bytes_read();
      show_progress();
      if (!header->feed(bytes)) {
        continue;
      }
      // The header and what came before it pass through unread.
      pass_through(header->passed());
      sink_.end_record();
      columns_ = columns_for(&*header);
      // The rest is counted again when its chunk is written.
      bytes_done_ -= header->rest().size();
      const std::uint64_t rest_line = 1 + header->rest_line_feeds_before();
      if (run.whole) {
        submit(header->rest(), rest_line);
      } else {
        // The rest begins a record too long for a chunk.
        if (!read_piece(header->rest(), rest_line, false, input_totals)) {
          return;
        }
      }
      header.reset();
      continue;
    }
    if (!run.whole || in_pieces_) {
      if (!read_piece(bytes, next_line, run.whole, input_totals)) {
        return;
      }
      next_line += run.whole && !request_.csv ? lines_in(bytes) : line_feeds_in(bytes);
      continue;
    }
    if (readers_.full() && !write_oldest(input_totals)) {
      return;
    }
    const std::uint64_t first_line = next_line;
    next_line += request_.csv ? line_feeds_in(bytes) : lines_in(bytes);
    submit_read(reader, bytes, first_line);
  }
  if (first && !read_failure && !text_->mark().empty()) {
    // An input of a byte order mark alone: the CSV output keeps it.
    begin_text(reader, {}, header);
  }
  if (header && !read_failure) {
    // The input ended while the header was looked for, or with it.
    if (header->finish()) {
      pass_through(header->passed());
      sink_.end_record();
      columns_ = columns_for(&*header);
      submit(header->rest(), 1 + header->rest_line_feeds_before());
      header.reset();
    }
  }
  if (!write_all(input_totals)) {
    return;
  }
  if (input_totals.unclosed_quotes > 0) {
    // Said whatever --max-messages lets through: the rest of the input was
    // not read.
    messages_.append(label_).append(": quote opened on line ");
    messages_.append(std::to_string(input_totals.unclosed_quote_line));
    messages_.append(
        " is not closed before the end of the input; from there the input is passed"
        " through unread\n");
    emit_messages();
  }
  const std::uint64_t left_out = input_totals.messages - messages_shown_;
  if (request_.print.max_messages != 0 && left_out > 0) {
    say(label_ + ": " + grouped_count(left_out) +
        (left_out == 1 ? " more refusal" : " more refusals") +
        " not shown (--max-messages 0 shows all)");
  }
  if (request_.csv && !request_.csv->header) {
    const std::string unreached =
        unreached_columns_message(request_.csv->columns, input_totals.widest);
    if (!unreached.empty()) {
      say(label_ + ": " + unreached);
      totals_.trouble = true;
    }
  }
  if (read_failure) {
    std::rethrow_exception(read_failure);
  }
}

// Before the first run: the input's start is admitted or refused, the CSV
// delimiter and columns are settled, and the byte order mark set aside
// before the text goes where a CSV output or its header search keeps it.
void input_pipeline::begin_text(const record_reader& reader, std::string_view first_run,
                                std::optional<header_search>& header) {
  admit_start(reader.start());
  if (request_.csv) {
    // The delimiter was found before the first run was cut, or, when the
    // input is shorter than what it is looked for in, is found in it.
    delimiter_ = finder_ ? finder_->settle(first_run) : *request_.csv->delimiter;
    if (request_.csv->header) {
      const column_choice* sign = request_.csv->sign ? &request_.csv->sign->column : nullptr;
      header.emplace(request_.csv->columns, sign, delimiter_, finder_.has_value(), *header_names_,
                     request_.csv->header_search, label_);
      header->feed(keeps_input() ? text_->mark() : std::string_view(), false);
    } else {
      columns_ = columns_for(nullptr);
      pass_through(text_->mark());
    }
  }
}

// Throws input_error for an input that cannot be read as text.
void input_pipeline::admit_start(std::string_view start) const {
  const std::string_view first_block = start.substr(0, kBinaryCheckBytes);
  if (!request_.binary && looks_binary(first_block)) {
    // Text converted from UTF-16 is UTF-8 by now: a NUL in it is no unit.
    const std::optional<utf16_order> utf16 =
        request_.input_utf16 == utf16_naming::none ? looks_like_utf16(first_block) : std::nullopt;
    throw input_error(utf16 ? unmarked_utf16_message(label_, *utf16)
                            : binary_input_message(label_));
  }
}

void input_pipeline::submit(std::string_view run, std::uint64_t first_line) {
  if (run.empty()) {
    return;
  }
  readers_.submit(input_chunk{run, label_, first_line, columns_ ? &*columns_ : nullptr});
}

void input_pipeline::submit_read(record_reader& reader, std::string_view run,
                                 std::uint64_t first_line) {
  // The run and the buffer it lies in go to the readers together.
  reader.trade_buffer(spare_);
  readers_.submit(input_chunk{run, label_, first_line, columns_ ? &*columns_ : nullptr}, spare_);
}

// False once the output has failed.
bool input_pipeline::read_piece(std::string_view bytes, std::uint64_t first_line, bool last,
                                chunk_totals& input_totals) {
  if (!in_pieces_) {
    // Every chunk before the long record goes out first.
    if (!write_all(input_totals)) {
      return false;
    }
    in_pieces_ = true;
  }
  here_.read_piece(input_chunk{bytes, label_, first_line, columns_ ? &*columns_ : nullptr}, last,
                   piece_result_);
  in_pieces_ = !last && !piece_result_.failure;
  write_result(piece_result_, input_totals);
  return sink_.ok();
}

void input_pipeline::write_result(chunk_result& chunk, chunk_totals& input_totals) {
  // The chunk's text becomes the output buffer when that is empty, which it
  // mostly is (every chunk fills more than a write): no copy of it.
  if (sink_.buffer().empty()) {
    sink_.buffer().swap(chunk.out);
  } else {
    sink_.buffer().append(chunk.out);
  }
  if (!in_pieces_) {
    // Not inside a record too long for a chunk: the output so far is whole
    // records, up to where a failure stopped the chunk too.
    sink_.end_record();
  }
  messages_.swap(chunk.messages);
  keep_shown_messages(messages_);
  totals_.fields += chunk.totals;
  input_totals += chunk.totals;
  fields_done_ += chunk.totals.fields;
  bytes_done_ += chunk.input_bytes;
  sink_.written();
  emit_messages();
  const std::exception_ptr failure = std::exchange(chunk.failure, nullptr);
  show_progress();
  if (failure) {
    std::rethrow_exception(failure);
  }
}

// Writes out the oldest chunk; false once the output has failed. Rethrows
// what stopped the chunk after its output and messages.
bool input_pipeline::write_oldest(chunk_totals& input_totals) {
  chunk_result& chunk = readers_.wait_oldest();
  const std::exception_ptr failure = std::exchange(chunk.failure, nullptr);
  write_result(chunk, input_totals);
  readers_.release_oldest();
  if (failure) {
    std::rethrow_exception(failure);
  }
  return sink_.ok();
}

// An input shows its first max_messages refusals; the chunks give theirs
// in input order, one line each.
void input_pipeline::keep_shown_messages(std::string& messages) {
  const std::uint64_t most = request_.print.max_messages;
  if (most == 0) {
    messages_shown_ +=
        static_cast<std::uint64_t>(std::count(messages.begin(), messages.end(), '\n'));
    return;
  }
  std::size_t kept = 0;
  while (kept < messages.size() && messages_shown_ < most) {
    const std::size_t line_end = messages.find('\n', kept);
    kept = line_end == std::string::npos ? messages.size() : line_end + 1;
    ++messages_shown_;
  }
  messages.resize(kept);
}

bool input_pipeline::write_all(chunk_totals& input_totals) {
  while (!readers_.empty()) {
    if (!write_oldest(input_totals)) {
      return false;
    }
  }
  return true;
}

// Whatever goes to standard error goes after all the output before it, on
// a terminal that shows both and in a file that takes both alike.
void input_pipeline::output_before_messages() {
  if (progress_ != nullptr) {
    progress_->clear();
  }
  sink_.flush();
}

void input_pipeline::emit_messages() {
  if (messages_.empty()) {
    return;
  }
  output_before_messages();
  write_stderr(messages_);
  messages_.clear();
}

void input_pipeline::say(const std::string& message) {
  output_before_messages();
  print_error(message);
}

// The bytes done are the text's; the display counts the input's.
void input_pipeline::show_progress() {
  progress_->update(text_ != nullptr ? text_->input_bytes_for(bytes_done_) : bytes_done_,
                    fields_done_);
}

// After a failure the chunks still in flight belong to no output.
void input_pipeline::finish_after_failure() {
  emit_messages();
  here_.drop_pieces();
  in_pieces_ = false;
  while (!readers_.empty()) {
    readers_.wait_oldest();
    readers_.release_oldest();
  }
}

}  // namespace eurox
