#include "pipeline/result_writer.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "csv/column_choice.hpp"
#include "input/record_reader.hpp"
#include "input/text_source.hpp"
#include "output/messages.hpp"

namespace eurox {

void result_writer::begin_input(std::string_view label, progress_display& progress) {
  label_ = label;
  progress_ = &progress;
  input_totals_ = {};
  messages_shown_ = 0;
  bytes_done_ = 0;
  fields_done_ = 0;
  here_.drop_pieces();
}

bool result_writer::before_read() {
  while (readers_.oldest_ready()) {
    if (!write_oldest()) {
      return false;
    }
  }
  // Before a read that may wait (a terminal, a slow pipe), everything read
  // so far goes out, as it would on one thread.
  return readers_.empty() || text_->input_ready() || write_all();
}

bool result_writer::write(const run_chunker::placed& run, record_reader* reader) {
  if (run.kind != run_chunker::run_kind::chunk) {
    return read_piece(run.chunk, run.kind == run_chunker::run_kind::last_piece);
  }
  if (run.chunk.bytes.empty()) {
    return true;
  }
  if (readers_.full() && !write_oldest()) {
    return false;
  }
  if (reader == nullptr) {
    readers_.submit(run.chunk);
    return true;
  }
  // The run and the buffer it lies in go to the readers together.
  reader->trade_buffer(spare_);
  readers_.submit(run.chunk, spare_);
  return true;
}

bool result_writer::read_piece(const input_chunk& piece, bool last) {
  // Every chunk before the long record goes out first (after its first
  // piece there are none).
  if (!write_all()) {
    return false;
  }
  here_.read_piece(piece, last, piece_result_);
  // The output so far ends with whole records after the last piece, and up
  // to where a failure stopped a piece.
  write_result(piece_result_, last || piece_result_.failure);
  return sink_.ok();
}

void result_writer::pass_through(std::string_view bytes, bool whole_records) {
  if (request_.form == output_form::csv_rewrite) {
    sink_.buffer().append(bytes);
  }
  if (whole_records) {
    sink_.end_record();
  }
}

void result_writer::progress_to(std::uint64_t text_bytes) {
  bytes_done_ = text_bytes;
  show_progress();
}

bool result_writer::finish_input() {
  if (!write_all()) {
    return false;
  }
  say_notes();
  if (input_totals_.unclosed_quotes > 0) {
    // Said whatever --max-messages lets through: the rest of the input was
    // not read.
    const std::string quote_line = std::to_string(input_totals_.unclosed_quote_line);
    constexpr std::string_view kUnread =
        " is not closed before the end of the input; from there the input is passed through "
        "unread";
    if (request_.print.diagnostics == diagnostic_form::json) {
      diagnostic said;
      said.kind = diagnostic_kind::record;
      said.source = label_;
      said.line = input_totals_.unclosed_quote_line;
      const std::string reason = std::string("quote").append(kUnread);
      said.reason = reason;
      append_diagnostic(messages_, said, diagnostic_form::json);
    } else {
      messages_.append(label_).append(": quote opened on line ").append(quote_line);
      messages_.append(kUnread).push_back('\n');
    }
    emit_messages();
  }
  const std::uint64_t left_out = input_totals_.messages - messages_shown_;
  if (request_.print.max_messages != 0 && left_out > 0) {
    say(std::string(label_) + ": " + grouped_count(left_out) +
        (left_out == 1 ? " more refusal" : " more refusals") +
        " not shown (--max-messages 0 shows all)");
  }
  if (request_.csv && !request_.csv->header) {
    const std::string unreached =
        unreached_columns_message(request_.csv->columns, input_totals_.widest);
    if (!unreached.empty()) {
      say(std::string(label_) + ": " + unreached);
      totals_.trouble = true;
    }
  }
  return true;
}

void result_writer::write_result(chunk_result& chunk, bool whole_records) {
  // The chunk's text becomes the output buffer when that is empty, which it
  // mostly is (every chunk fills more than a write): no copy of it.
  if (sink_.buffer().empty()) {
    sink_.buffer().swap(chunk.out);
  } else {
    sink_.buffer().append(chunk.out);
  }
  if (whole_records) {
    sink_.end_record();
  }
  messages_.swap(chunk.messages);
  keep_shown_messages(messages_);
  totals_.fields += chunk.totals;
  input_totals_ += chunk.totals;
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

bool result_writer::write_oldest() {
  chunk_result& chunk = readers_.wait_oldest();
  const std::exception_ptr failure = std::exchange(chunk.failure, nullptr);
  write_result(chunk, true);
  readers_.release_oldest();
  if (failure) {
    std::rethrow_exception(failure);
  }
  return sink_.ok();
}

bool result_writer::write_all() {
  while (!readers_.empty()) {
    if (!write_oldest()) {
      return false;
    }
  }
  return true;
}

// An input shows its first max_messages refusals; the chunks give theirs
// in input order, one line each.
void result_writer::keep_shown_messages(std::string& messages) {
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

// Whatever goes to standard error goes after all the output before it, on
// a terminal that shows both and in a file that takes both alike.
void result_writer::output_before_messages() {
  if (progress_ != nullptr) {
    progress_->clear();
  }
  sink_.flush();
}

void result_writer::emit_messages() {
  if (messages_.empty()) {
    return;
  }
  output_before_messages();
  write_stderr(messages_);
  messages_.clear();
}

void result_writer::say_notes() {
  for (const std::string& note : notes_.take()) {
    say(note);
  }
}

void result_writer::say(const std::string& message) {
  output_before_messages();
  say_note(request_.print.diagnostics, message);
}

// The bytes done are the text's; the display counts the input's.
void result_writer::show_progress() {
  progress_->update(text_ != nullptr ? text_->input_bytes_for(bytes_done_) : bytes_done_,
                    fields_done_);
}

void result_writer::finish_after_failure() {
  emit_messages();
  here_.drop_pieces();
  while (!readers_.empty()) {
    readers_.wait_oldest();
    readers_.release_oldest();
  }
}

}  // namespace eurox
