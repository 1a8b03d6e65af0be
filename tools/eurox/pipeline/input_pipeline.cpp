#include "pipeline/input_pipeline.hpp"

#include <poll.h>
#include <unistd.h>

#include <exception>
#include <system_error>
#include <utility>

#include "common/tool_error.hpp"
#include "csv/header_search.hpp"
#include "input/binary_input_check.hpp"
#include "input/byte_order_mark.hpp"
#include "input/input_file.hpp"
#include "input/line_count.hpp"
#include "input/record_boundary.hpp"
#include "input/record_reader.hpp"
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

// False when a read of `fd` may have to wait for more input.
bool input_ready(int fd) noexcept {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) != 0;
}

// Line feeds in `bytes`: the physical lines a chunk moves the line number on.
std::uint64_t line_feeds_in(std::string_view bytes) noexcept {
  const bool unended = !bytes.empty() && bytes.back() != '\n';
  return lines_in(bytes) - (unended ? 1 : 0);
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
  std::optional<line_boundary> lines;
  std::optional<csv_record_boundary> records;
  record_boundary* boundary = nullptr;
  if (request_.csv) {
    boundary = &records.emplace(request_.csv->delimiter);
  } else {
    boundary = &lines.emplace();
  }
  // The start decides whether the input is read at all. The byte order mark
  // is looked for with --binary too.
  constexpr std::size_t kMarkBytes = 4;
  const std::size_t start_bytes = ::isatty(input->fd()) == 1 ? 0
                                  : request_.binary          ? kMarkBytes
                                                             : kBinaryCheckBytes;
  record_reader reader(input->fd(), *boundary, record_reader::kDefaultBlock, start_bytes);
  progress_display progress(progress_allowed(request_.quiet), label_, input->regular_size());
  progress_ = &progress;
  try {
    read_runs(reader, input->fd());
  } catch (const std::system_error& error) {
    finish_after_failure();
    print_error(label_ + ": " + error.code().message());
    totals_.trouble = true;
  } catch (const input_error& error) {
    finish_after_failure();
    print_error(error.what());
    totals_.trouble = true;
  }
  progress_ = nullptr;
}

void input_pipeline::read_runs(record_reader& reader, int fd) {
  std::optional<header_search> header;
  columns_.reset();
  in_pieces_ = false;
  here_.drop_pieces();
  if (request_.csv) {
    if (request_.csv->header) {
      header.emplace(request_.csv->columns, request_.csv->delimiter, *header_names_,
                     request_.csv->header_search, label_);
    } else {
      columns_ = csv_columns{request_.csv->delimiter, numbered_columns(request_.csv->columns)};
    }
  }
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
    }
    if (!more) {
      break;
    }
    std::string_view bytes = run.bytes;
    if (first) {
      first = false;
      const std::string_view mark = admit_start(reader.start());
      bytes.remove_prefix(mark.size());
      if (header) {
        header->feed(mark, false);
      } else if (request_.csv) {
        sink_.buffer().append(mark);
      }
    }
    if (header) {
      next_line += line_feeds_in(bytes);
      bytes_done_ = reader.bytes_read();
      progress_->update(bytes_done_, fields_done_);
      if (!header->feed(bytes)) {
        continue;
      }
      // The header and what came before it pass through unread.
      sink_.buffer().append(header->passed());
      columns_ = csv_columns{request_.csv->delimiter, header->chosen()};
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
    submit(bytes, next_line);
    next_line += request_.csv ? line_feeds_in(bytes) : lines_in(bytes);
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
std::string_view input_pipeline::admit_start(std::string_view start) const {
  const detected_mark mark = detect_byte_order_mark(start.substr(0, 4));
  std::string_view dropped;
  switch (mark_action_for(mark.mark, request_.input_encoding->name)) {
    case mark_action::refuse:
      throw input_error(refused_mark_message(label_, mark.mark));
    case mark_action::drop:
      dropped = start.substr(0, mark.length);
      break;
    case mark_action::keep:
      break;
  }
  if (!request_.binary && looks_binary(start.substr(0, kBinaryCheckBytes))) {
    throw input_error(binary_input_message(label_));
  }
  return dropped;
}

void input_pipeline::submit(std::string_view run, std::uint64_t first_line) {
  if (run.empty()) {
    return;
  }
  readers_.submit(input_chunk{run, label_, first_line, columns_ ? &*columns_ : nullptr});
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
  messages_.swap(chunk.messages);
  totals_.fields += chunk.totals;
  input_totals += chunk.totals;
  fields_done_ += chunk.totals.fields;
  bytes_done_ += chunk.input_bytes;
  sink_.written();
  emit_messages(messages_, sink_, *progress_);
  const std::exception_ptr failure = std::exchange(chunk.failure, nullptr);
  progress_->update(bytes_done_, fields_done_);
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

bool input_pipeline::write_all(chunk_totals& input_totals) {
  while (!readers_.empty()) {
    if (!write_oldest(input_totals)) {
      return false;
    }
  }
  return true;
}

// After a failure the chunks still in flight belong to no output.
void input_pipeline::finish_after_failure() {
  emit_messages(messages_, sink_, *progress_);
  here_.drop_pieces();
  in_pieces_ = false;
  while (!readers_.empty()) {
    readers_.wait_oldest();
    readers_.release_oldest();
  }
}

}  // namespace eurox
