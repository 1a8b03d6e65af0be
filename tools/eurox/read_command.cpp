#include "read_command.hpp"

#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "chunk_worker.hpp"
#include "csv_passthrough.hpp"
#include "encoding_converter.hpp"
#include "hostsim/encodings.hpp"
#include "input_file.hpp"
#include "messages.hpp"
#include "module_path.hpp"
#include "ordered_chunk_reader.hpp"
#include "output_sink.hpp"
#include "progress_display.hpp"
#include "read_chunk.hpp"
#include "record_boundary.hpp"
#include "record_reader.hpp"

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
  input_pipeline(const read_request& request, field_reader& reader, ordered_chunk_reader& readers,
                 output_sink& sink, run_totals& totals)
      : request_(request), reader_(reader), readers_(readers), sink_(sink), totals_(totals) {}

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
    } catch (const csv_input_error& error) {
      finish_after_failure();
      print_error(error.what());
      totals_.trouble = true;
    }
    progress_ = nullptr;
  }

 private:
  void read_runs(record_reader& reader, int fd) {
    std::optional<csv_passthrough> header;
    columns_.reset();
    if (request_.csv) {
      if (request_.csv->header) {
        header.emplace(reader_, *request_.csv, label_);
      } else {
        columns_ =
            csv_columns{request_.csv->delimiter, choose_columns(request_.csv->columns, {}, label_)};
      }
    }
    std::exception_ptr read_failure;
    std::uint64_t next_line = 1;
    std::string_view run;
    for (;;) {
      while (readers_.oldest_ready()) {
        if (!write_oldest()) {
          return;
        }
      }
      // Before a read that may wait (a terminal, a slow pipe), everything read
      // so far goes out, as it would on one thread.
      if (!readers_.empty() && !input_ready(fd)) {
        if (!write_all()) {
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
      if (header) {
        read_header_run(*header, run, reader.bytes_read());
        if (!sink_.ok()) {
          return;  // the caller reports it
        }
        if (header->chosen_columns() != nullptr) {
          columns_ = csv_columns{request_.csv->delimiter, *header->chosen_columns()};
          header.reset();
        }
        next_line += line_feeds_in(run);
        continue;
      }
      if (readers_.full() && !write_oldest()) {
        return;
      }
      readers_.submit(input_chunk{run, label_, next_line, columns_ ? &*columns_ : nullptr});
      next_line += request_.csv ? line_feeds_in(run) : lines_in(run);
    }
    if (!write_all()) {
      return;
    }
    if (header) {
      // The input ended before the header did, or with it.
      const chunk_totals before{header->cells_read(), header->cells_refused()};
      header->finish(sink_.buffer(), messages_);
      done(chunk_totals{header->cells_read(), header->cells_refused()}, before, 0);
    }
    if (read_failure) {
      std::rethrow_exception(read_failure);
    }
  }

  // A run read on this thread while the header is looked for.
  void read_header_run(csv_passthrough& header, std::string_view run, std::uint64_t bytes_read) {
    const chunk_totals before{header.cells_read(), header.cells_refused()};
    header.feed(run, sink_.buffer(), messages_);
    if (header.chosen_columns() != nullptr) {
      // The run ends with whole records: nothing is left for later.
      header.finish(sink_.buffer(), messages_);
    }
    done(chunk_totals{header.cells_read(), header.cells_refused()}, before, 0);
    bytes_done_ = bytes_read;
    progress_->update(bytes_done_, fields_done_);
  }

  void done(const chunk_totals& now, const chunk_totals& before, std::uint64_t bytes) {
    const chunk_totals run{now.fields - before.fields, now.refused - before.refused};
    totals_.fields += run;
    fields_done_ += run.fields;
    bytes_done_ += bytes;
    sink_.written();
    emit_messages(messages_, sink_, *progress_);
  }

  // Writes out the oldest chunk; false once the output has failed. Rethrows
  // what stopped the chunk after its output and messages.
  bool write_oldest() {
    chunk_result& chunk = readers_.wait_oldest();
    // The chunk's text becomes the output buffer when that is empty, which it
    // mostly is (every chunk fills more than a write): no copy of it.
    if (sink_.buffer().empty()) {
      sink_.buffer().swap(chunk.out);
    } else {
      sink_.buffer().append(chunk.out);
    }
    messages_.swap(chunk.messages);
    done(chunk.totals, {}, chunk.input_bytes);
    const std::exception_ptr failure = std::exchange(chunk.failure, nullptr);
    readers_.release_oldest();
    progress_->update(bytes_done_, fields_done_);
    if (failure) {
      std::rethrow_exception(failure);
    }
    return sink_.ok();
  }

  bool write_all() {
    while (!readers_.empty()) {
      if (!write_oldest()) {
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
  field_reader& reader_;
  ordered_chunk_reader& readers_;
  output_sink& sink_;
  run_totals& totals_;
  std::string label_;
  std::optional<csv_columns> columns_;
  std::string messages_;
  progress_display* progress_ = nullptr;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t fields_done_ = 0;
};

}  // namespace

int run_read(const read_request& request) {
  if (!splits_lines_bytewise(request.input_encoding)) {
    throw std::invalid_argument("input encoding " + request.input_encoding +
                                " is not supported: lines are split at the byte 0x0A");
  }
  const hostsim::encoding* host_encoding = hostsim::find_encoding(request.host.encoding);
  if (host_encoding == nullptr) {
    throw std::invalid_argument("unknown host encoding id " +
                                std::to_string(request.host.encoding));
  }
  // A name the host knows is spelt as the host spells it, so that equal
  // encodings are recognised and their bytes passed through.
  const hostsim::encoding* input_known = hostsim::find_encoding(request.input_encoding);
  encoding_converter converter(input_known != nullptr ? input_known->name : request.input_encoding,
                               host_encoding->name);

  const std::string module_path = find_module(request.module);
  const module_session session(module_path, request.host);
  field_reader reader(session.eurox_routine(), request.settings, std::move(converter));
  // Every host but the first is one worker's own: two workers sharing a host
  // already read slower than two with a host each.
  worker_hosts hosts{module_path, request.host, unsigned{hostsim::kMaxHosts - 1}};
  ordered_chunk_reader readers(reader, request.jobs, std::move(hosts));

  output_sink sink(STDOUT_FILENO);
  run_totals totals;
  input_pipeline pipeline(request, reader, readers, sink, totals);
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
  if (totals.trouble) {
    return kExitTrouble;
  }
  return totals.fields.refused > 0 ? kExitRefused : kExitOk;
}

}  // namespace eurox
