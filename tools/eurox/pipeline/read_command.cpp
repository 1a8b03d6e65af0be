#include "pipeline/read_command.hpp"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common/ascii_text.hpp"
#include "common/tool_error.hpp"
#include "csv/header_search.hpp"
#include "field/module_path.hpp"
#include "field/plain_number_check.hpp"
#include "hostsim/encodings.hpp"
#include "input/binary_input_check.hpp"
#include "input/byte_order_mark.hpp"
#include "input/encoding_converter.hpp"
#include "input/input_file.hpp"
#include "input/record_boundary.hpp"
#include "input/record_reader.hpp"
#include "output/messages.hpp"
#include "output/output_sink.hpp"
#include "output/progress_display.hpp"
#include "pipeline/chunk_worker.hpp"
#include "pipeline/csv_passthrough.hpp"
#include "pipeline/ordered_chunk_reader.hpp"
#include "pipeline/read_chunk.hpp"

namespace eurox {
namespace {

struct run_totals {
  chunk_totals fields;
  bool trouble = false;
};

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

// One input through the pipeline. The record reader hands out runs of whole
// records (lines, or CSV records); each run is one chunk, read on the workers
// while the next runs are read in (or, with one job, at once on this
// thread). Each chunk's output and then its messages are written in input
// order, and its counts summed, here and nowhere else, so every --jobs gives
// the same streams byte for byte (and a terminal showing both the same
// picture). A failure is reported after the chunks read before it.
//
// With a CSV header the columns are not known until the header has been
// read: until then the runs are read here, by one passthrough that finds the
// header, and only the runs after it go to the workers.
class input_pipeline {
 public:
  input_pipeline(const read_request& request, std::string_view input_encoding,
                 ordered_chunk_reader& readers, output_sink& sink, run_totals& totals)
      : request_(request),
        readers_(readers),
        sink_(sink),
        totals_(totals),
        input_encoding_(input_encoding) {}

  void read(const std::string& name) {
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
    record_reader reader(input->fd(), *boundary);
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

 private:
  void read_runs(record_reader& reader, int fd) {
    std::optional<header_search> header;
    columns_.reset();
    if (request_.csv) {
      if (request_.csv->header) {
        header.emplace(request_.csv->columns, request_.csv->delimiter, input_encoding_,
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
        progress_->update(bytes_done_, fields_done_);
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
  std::string_view admit_start(std::string_view run) const {
    const detected_mark mark = detect_byte_order_mark(run.substr(0, 4));
    std::string_view dropped;
    switch (mark_action_for(mark.mark, input_encoding_)) {
      case mark_action::refuse:
        throw input_error(refused_mark_message(label_, mark.mark));
      case mark_action::drop:
        dropped = run.substr(0, mark.length);
        break;
      case mark_action::keep:
        break;
    }
    if (!request_.binary && looks_binary(run.substr(0, kBinaryCheckBytes))) {
      throw input_error(binary_input_message(label_));
    }
    return dropped;
  }

  void submit(std::string_view run, std::uint64_t first_line) {
    if (run.empty()) {
      return;
    }
    readers_.submit(input_chunk{run, label_, first_line, columns_ ? &*columns_ : nullptr});
  }

  // Writes out the oldest chunk; false once the output has failed. Rethrows
  // what stopped the chunk after its output and messages.
  bool write_oldest(chunk_totals& input_totals) {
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
    progress_->update(bytes_done_, fields_done_);
    if (failure) {
      std::rethrow_exception(failure);
    }
    return sink_.ok();
  }

  bool write_all(chunk_totals& input_totals) {
    while (!readers_.empty()) {
      if (!write_oldest(input_totals)) {
        return false;
      }
    }
    return true;
  }

  // After a failure the chunks still in flight belong to no output.
  void finish_after_failure() {
    emit_messages(messages_, sink_, *progress_);
    while (!readers_.empty()) {
      readers_.wait_oldest();
      readers_.release_oldest();
    }
  }

  const read_request& request_;
  ordered_chunk_reader& readers_;
  output_sink& sink_;
  run_totals& totals_;
  std::string input_encoding_;
  std::string label_;
  std::optional<csv_columns> columns_;
  std::string messages_;
  progress_display* progress_ = nullptr;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t fields_done_ = 0;
};

// The euro sign as the module will take it, in UTF-8: the host's option
// DEBUG=EURO=hh names its byte in the host's encoding; a UTF-8 host has no
// one-byte euro sign and the module takes 'E'.
std::string module_euro_sign(const host_settings& host, std::string_view host_encoding) {
  for (const auto& [name, value] : host.options) {
    if (!equal_ignoring_ascii_case(name, "DEBUG")) {
      continue;
    }
    for (std::size_t at = 0; at + 7 <= value.size(); ++at) {
      unsigned byte = 0;
      const char* digits = value.data() + at + 5;
      if (equal_ignoring_ascii_case(std::string_view(value).substr(at, 5), "EURO=") &&
          std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
        encoding_converter to_utf8(host_encoding, "UTF-8");
        const char host_byte = static_cast<char>(byte);
        const encoding_converter::result sign = to_utf8.convert(std::string_view(&host_byte, 1));
        return sign.status == hostsim::status_code::ok ? std::string(sign.text) : std::string();
      }
    }
  }
  if (names_utf8(host_encoding)) {
    return "E";
  }
  return std::string(kEuroSignUtf8);
}

}  // namespace

int run_read(const read_request& request) {
  if (!splits_lines_bytewise(request.input_encoding)) {
    throw usage_error("--input-encoding: " + request.input_encoding +
                      " is not read: lines and cells are split at the byte 0x0A, so the input"
                      " must be an encoding that keeps it one byte (convert it first, e.g."
                      " iconv -f " +
                      request.input_encoding + " -t UTF-8)");
  }
  const hostsim::encoding* host_encoding = hostsim::find_encoding(request.host.encoding);
  if (host_encoding == nullptr) {
    throw usage_error("unknown host encoding id " + std::to_string(request.host.encoding));
  }
  // A name the host knows is spelt as the host spells it, so that equal
  // encodings are recognised and their bytes passed through.
  const hostsim::encoding* input_known = hostsim::find_encoding(request.input_encoding);
  const std::string input_encoding =
      input_known != nullptr ? std::string(input_known->name) : request.input_encoding;
  encoding_converter converter(input_encoding, host_encoding->name);

  const std::string module_path = find_module(request.module);
  const module_session session(module_path, request.host);
  read_settings settings = request.settings;
  settings.most_width = session.eurox_most_width();
  settings.euro_sign_utf8 = module_euro_sign(request.host, host_encoding->name);
  field_reader reader(session.eurox_routine(), settings, std::move(converter));
  // Every host but the first is one worker's own: two workers sharing a host
  // already read slower than two with a host each.
  worker_hosts hosts{module_path, request.host, unsigned{hostsim::kMaxHosts - 1}};
  ordered_chunk_reader readers(reader, request.jobs, std::move(hosts));

  output_sink sink(STDOUT_FILENO);
  run_totals totals;
  input_pipeline pipeline(request, input_encoding, readers, sink, totals);
  if (request.files.empty()) {
    pipeline.read(std::string(kStdinName));
  }
  for (const std::string& name : request.files) {
    if (!sink.ok()) {
      break;
    }
    pipeline.read(name);
  }
  sink.flush();
  if (!sink.ok()) {
    print_error(std::string("cannot write the output: ") + std::strerror(sink.error()));
    return kExitTrouble;
  }
  if (totals.fields.lenient > 0) {
    print_error("warning: " + grouped_count(totals.fields.lenient) +
                (totals.fields.lenient == 1 ? " field was" : " fields were") +
                " read although no plain European number (such as \"-5.00\", \"9,90-\", "
                "\"31.12.2024\"); --strict refuses them");
  }
  if (totals.fields.refused > 0) {
    print_error(refused_summary(totals.fields.refused, totals.fields.fields));
  }
  if (totals.trouble) {
    return kExitTrouble;
  }
  return totals.fields.refused > 0 ? kExitRefused : kExitOk;
}

}  // namespace eurox
