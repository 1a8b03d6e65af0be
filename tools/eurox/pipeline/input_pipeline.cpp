#include "pipeline/input_pipeline.hpp"

#include <exception>
#include <system_error>
#include <utility>

#include "common/platform_io.hpp"
#include "common/set_up_turn.hpp"
#include "common/tool_error.hpp"
#include "common/utf8_decode.hpp"
#include "input/encoding_detection.hpp"
#include "input/input_file.hpp"
#include "input/input_start_check.hpp"
#include "input/record_boundary.hpp"
#include "input/record_reader.hpp"
#include "input/text_source.hpp"
#include "output/progress_display.hpp"
#include "pipeline/run_chunker.hpp"

namespace eurox {
namespace {

// The next run. What stops the reading is kept, to be thrown once the runs
// read before it have been written: false then, as at the end.
bool next_run(record_reader& reader, record_run& run, std::exception_ptr& failure) {
  try {
    return reader.next(run);
  } catch (const std::system_error&) {
    failure = std::current_exception();
  } catch (const input_error&) {
    failure = std::current_exception();  // invalid UTF-16 from here on
  }
  return false;
}

// The writer looks at the text only while it is read.
class text_in_use {
 public:
  text_in_use(result_writer& writer, const text_source& text) : writer_(writer) {
    writer_.read_from(&text);
  }
  ~text_in_use() { writer_.read_from(nullptr); }
  text_in_use(const text_in_use&) = delete;
  text_in_use& operator=(const text_in_use&) = delete;

 private:
  result_writer& writer_;
};

}  // namespace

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
  progress_display progress(progress_allowed(request_.quiet), label_, input->regular_size());
  writer_.begin_input(label_, progress);
  // A file's size tells how many chunks it makes (a compressed one, at least).
  const std::uint64_t chunks = input->regular_size() / record_reader::kDefaultBlock;
  if (chunks > 0) {
    sink_.start_writing_behind();
  }
  readers_.expect(chunks, record_reader::kDefaultBlock);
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
  writer_.end_input();
}

// The input's text as its start decides (see text_source) through the
// stages after it. In CSV mode the output of UTF-16 input is UTF-16 too.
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
  const input_start_check start(request_.binary, request_.input_utf16, label_);
  std::optional<line_boundary> lines;
  record_boundary* boundary = nullptr;
  if (request_.csv) {
    const bool mark_kept = request_.form == output_form::csv_rewrite;
    boundary =
        &columns_.emplace(*request_.csv, header_names_, text.mark(), mark_kept, label_).boundary();
  } else {
    boundary = &lines.emplace();
  }
  // The delimiter is found in the first records, which the reader's block
  // holds.
  static_assert(record_reader::kDefaultBlock >= kDelimiterSampleBytes);
  record_reader reader(text.bytes(), *boundary, record_reader::kDefaultBlock,
                       start.bytes_wanted(is_terminal(fd)));
  run_chunker chunker(label_);
  const text_in_use in_use(writer_, text);
  std::exception_ptr read_failure;
  record_run run;
  bool first = true;
  for (;;) {
    if (!writer_.before_read()) {
      return;
    }
    if (!next_run(reader, run, read_failure)) {
      break;
    }
    if (std::exchange(first, false)) {
      start.admit(reader.start());
      find_encoding(reader.start(), text.mark(), chunker);
      if (request_.csv && !hand_on(columns_->begin(run.bytes), chunker)) {
        return;
      }
    }
    if (!hand_on(run, reader, chunker)) {
      return;
    }
  }
  if (request_.csv && !read_failure && !hand_on(columns_->finish(), chunker)) {
    return;
  }
  if (!writer_.finish_input()) {
    return;
  }
  if (read_failure) {
    std::rethrow_exception(read_failure);
  }
}

// Not named, no byte order mark: the input's start says which it is, said
// once; its chunks are read, and its header names compared, in it.
void input_pipeline::find_encoding(std::string_view start, std::string_view mark,
                                   run_chunker& chunker) {
  found_header_names_.reset();
  if (request_.input_encoding_named || !mark.empty()) {
    return;
  }
  const found_encoding found = find_input_encoding(start);
  if (found.utf8) {
    return;
  }
  say(found_encoding_message(label_, found));
  chunker.use_encoding(found.encoding);
  if (columns_ && header_names_ != nullptr) {
    const std::unique_lock turn = set_up_turn();
    columns_->use_header_names(&found_header_names_.emplace(found.encoding->name, "UTF-8"));
  }
}

bool input_pipeline::hand_on(const record_run& run, record_reader& reader, run_chunker& chunker) {
  if (request_.csv && !columns_->known()) {
    writer_.progress_to(reader.bytes_read());
    return hand_on(columns_->take(run), chunker);
  }
  return writer_.write(chunker.place(run), &reader);
}

bool input_pipeline::hand_on(const std::optional<columns_finding_stage::found>& found,
                             run_chunker& chunker) {
  if (!found) {
    return true;
  }
  if (!found->note.empty() && !request_.quiet) {
    writer_.say(found->note + ", encoding " +
                std::string(request_.input_utf16 != utf16_naming::none
                                ? std::string("UTF-16")
                                : request_.input_encoding->name));
  }
  writer_.pass_through(found->passed(), found->header_passed);
  // The records after the header are counted when their chunk is written.
  writer_.progress_back(found->rest().bytes.size());
  chunker.use_columns(*found->columns, found->rest_line);
  return writer_.write(chunker.place(found->rest()), nullptr);
}

}  // namespace eurox
