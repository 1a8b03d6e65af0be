#include "pipeline/input_pipeline.hpp"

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
namespace {

// Flushes the output before the messages, so that the two stay in step on a
// terminal that shows both.
void emit_messages(std::string& messages, output_sink& sink, progress_display& progress) {
  if (messages.empty()) {
    return;
  }
  progress.clear();
  sink.flush();
  write_stderr(messages);
  messages.clear();
}

}  // namespace

void input_pipeline::read(const std::string& name) {
  std::optional<input_file> input;
  try {
    input.emplace(name);
  } catch (const std::system_error& error) {
    print_error(name + ": " + error.code().message());
    totals_.trouble = true;
    return;
  }
  label_ = input->label();
  bytes_done_ = 0;
  fields_done_ = 0;
  progress_display progress(progress_allowed(request_.quiet), label_, input->regular_size());
  progress_ = &progress;
  try {
    read_text(input->fd());
  } catch (const std::system_error& error) {
    finish_after_failure();
    print_error(label_ + ": " + error.code().message());
    totals_.trouble = true;
  } catch (const input_error& error) {
    finish_after_failure();
    print_error(error.what());
    totals_.trouble = true;
  }
  // The next input's output is in its own encoding.
  sink_.write_as(std::nullopt);
  progress_ = nullptr;
}

// The input's text as its start decides (see text_source), read in runs of
// whole records. In CSV mode the output of UTF-16 input is UTF-16 too.
void input_pipeline::read_text(int fd) {
  text_source text(fd, request_.input_utf16, request_.input_encoding->name, label_);
  if (request_.csv && text.utf16()) {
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
  if (request_.csv) {
    boundary = &records.emplace(request_.csv->delimiter);
  } else {
    boundary = &lines.emplace();
  }
  record_reader reader(text.bytes(), *boundary);
  text_ = &text;
  try {
    read_runs(reader, fd);
  } catch (...) {
    text_ = nullptr;
    throw;
  }
  text_ = nullptr;
}

void input_pipeline::read_runs(record_reader& reader, int fd) {
  std::optional<header_search> header;
  columns_.reset();
  if (request_.csv) {
    if (request_.csv->header) {
      header.emplace(request_.csv->columns, request_.csv->delimiter, request_.input_encoding->name,
                     request_.csv->header_search, label_);
    } else {
      columns_ = csv_columns{request_.csv->delimiter, numbered_columns(request_.csv->columns)};
    }
  }
  chunk_totals input_totals;
  std::exception_ptr read_failure;
  std::uint64_t next_line = 1;
  std::string_view run;
  bool first = true;
  for (;;) {
    while (readers_.oldest_ready()) {
      if (!write_oldest(input_totals)) {
        return;
      }
    }
    // Before a read that may wait (a terminal, a slow pipe), everything read
    // so far goes out, as it would on one thread.
    if (!readers_.empty() && !input_ready(fd)) {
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
    if (first) {
      first = false;
      const std::string_view mark = admit_start(run);
      run.remove_prefix(mark.size());
      if (header) {
        header->feed(mark, false);
      } else if (request_.csv) {
        sink_.buffer().append(mark);
      }
    }
    if (header) {
      next_line += line_feeds_in(run);
      bytes_done_ = reader.bytes_read();
      show_progress();
      if (!header->feed(run)) {
        continue;
      }
      // The header and what came before it pass through unread.
      sink_.buffer().append(header->passed());
      columns_ = csv_columns{request_.csv->delimiter, header->chosen()};
      // The rest is counted again when its chunk is written.
      bytes_done_ -= header->rest().size();
      submit(header->rest(), 1 + header->rest_line_feeds_before());
      header.reset();
      continue;
    }
    if (readers_.full() && !write_oldest(input_totals)) {
      return;
    }
    submit(run, next_line);
    next_line += request_.csv ? line_feeds_in(run) : lines_in(run);
  }
  if (header && !read_failure) {
    // The input ended while the header was looked for, or with it.
    if (header->finish()) {
      sink_.buffer().append(header->passed());
      columns_ = csv_columns{request_.csv->delimiter, header->chosen()};
      submit(header->rest(), 1 + header->rest_line_feeds_before());
      header.reset();
    }
  }
  if (!write_all(input_totals)) {
    return;
  }
  if (request_.csv && !request_.csv->header) {
    const std::string unreached =
        unreached_columns_message(request_.csv->columns, input_totals.widest);
    if (!unreached.empty()) {
      print_error(label_ + ": " + unreached);
      totals_.trouble = true;
    }
  }
  if (read_failure) {
    std::rethrow_exception(read_failure);
  }
}

// The byte order mark that opens the input, to be kept apart from its first
// field. Throws input_error for an input that cannot be read as text.
std::string_view input_pipeline::admit_start(std::string_view run) const {
  // Other marks were dealt with before the input was read (text_source); a
  // UTF-16 mark is a UTF-8 one here.
  const detected_mark mark = detect_byte_order_mark(run.substr(0, 4));
  std::string_view dropped;
  if (mark_action_for(mark.mark, request_.input_encoding->name) == mark_action::drop) {
    dropped = run.substr(0, mark.length);
  }
  const std::string_view first_block = run.substr(0, kBinaryCheckBytes);
  if (!request_.binary && looks_binary(first_block)) {
    // Text converted from UTF-16 is UTF-8 by now: a NUL in it is no unit.
    const std::optional<utf16_order> utf16 =
        request_.input_utf16 == utf16_naming::none ? looks_like_utf16(first_block) : std::nullopt;
    throw input_error(utf16 ? unmarked_utf16_message(label_, *utf16)
                            : binary_input_message(label_));
  }
  return dropped;
}

void input_pipeline::submit(std::string_view run, std::uint64_t first_line) {
  if (run.empty()) {
    return;
  }
  readers_.submit(input_chunk{run, label_, first_line, columns_ ? &*columns_ : nullptr});
}

// Writes out the oldest chunk; false once the output has failed. Rethrows
// what stopped the chunk after its output and messages.
bool input_pipeline::write_oldest(chunk_totals& input_totals) {
  chunk_result& chunk = readers_.wait_oldest();
  // The chunk's text becomes the output buffer when that is empty, which it
  // mostly is (every chunk fills more than a write): no copy of it.
  if (sink_.buffer().empty()) {
    sink_.buffer().swap(chunk.out);
  } else {
    sink_.buffer().append(chunk.out);
  }
  messages_.swap(chunk.messages);
  totals_.fields += chunk.totals;
  input_totals += chunk.totals;
  fields_done_ += chunk.totals.fields;
  bytes_done_ += chunk.input_bytes;
  sink_.written();
  emit_messages(messages_, sink_, *progress_);
  const std::exception_ptr failure = std::exchange(chunk.failure, nullptr);
  readers_.release_oldest();
  show_progress();
  if (failure) {
    std::rethrow_exception(failure);
  }
  return sink_.ok();
}

bool input_pipeline::write_all(chunk_totals& input_totals) {
  while (!readers_.empty()) {
    if (!write_oldest(input_totals)) {
      return false;
    }
  }
  return true;
}

// The bytes done are the text's; the display counts the input's.
void input_pipeline::show_progress() {
  progress_->update(text_ != nullptr ? text_->input_bytes_for(bytes_done_) : bytes_done_,
                    fields_done_);
}

// After a failure the chunks still in flight belong to no output.
void input_pipeline::finish_after_failure() {
  emit_messages(messages_, sink_, *progress_);
  while (!readers_.empty()) {
    readers_.wait_oldest();
    readers_.release_oldest();
  }
}

}  // namespace eurox
