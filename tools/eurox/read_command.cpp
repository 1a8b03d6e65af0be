#include "read_command.hpp"

#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "encoding_converter.hpp"
#include "hostsim/encodings.hpp"
#include "input_file.hpp"
#include "line_reader.hpp"
#include "messages.hpp"
#include "module_path.hpp"
#include "ordered_chunk_reader.hpp"
#include "output_sink.hpp"
#include "progress_display.hpp"
#include "read_chunk.hpp"

namespace eurox {
namespace {

struct run_totals {
  std::uint64_t refused = 0;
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

// The runs of whole lines that line_reader hands out are the chunks, read on
// the workers while the next runs are read in. Each chunk's output and then
// its messages are written in input order, just as the loop on one thread
// writes them after each run, so both streams come out byte for byte the same
// (and so does a terminal showing both). A read that fails is reported after
// the chunks read before it.
void read_in_parallel(line_reader& lines, int fd, std::string_view label,
                      ordered_chunk_reader& readers, output_sink& sink, progress_display& progress,
                      run_totals& totals) {
  std::uint64_t bytes_done = 0;
  std::uint64_t fields_done = 0;
  // Writes out the oldest chunk; false once the output has failed.
  const auto write_oldest = [&] {
    chunk_result& chunk = readers.wait_oldest();
    sink.buffer().append(chunk.out);
    sink.written();
    emit_messages(chunk.messages, sink, progress);
    totals.refused += chunk.totals.refused;
    bytes_done += chunk.input_bytes;
    fields_done += chunk.totals.fields;
    readers.release_oldest();
    progress.update(bytes_done, fields_done);
    return sink.ok();
  };
  std::exception_ptr read_failure;
  std::uint64_t next_line = 1;
  std::string_view run;
  for (;;) {
    while (readers.oldest_ready()) {
      if (!write_oldest()) {
        return;
      }
    }
    // Before a read that may wait (a terminal, a slow pipe), everything read
    // so far goes out, as it would on one thread.
    if (!readers.empty() && !input_ready(fd)) {
      while (!readers.empty()) {
        if (!write_oldest()) {
          return;
        }
      }
    }
    bool more = false;
    try {
      more = lines.next(run);
    } catch (const std::system_error&) {
      read_failure = std::current_exception();
    }
    if (!more) {
      break;
    }
    if (readers.full() && !write_oldest()) {
      return;
    }
    readers.submit(line_chunk{run, label, next_line});
    next_line += lines_in(run);
  }
  while (!readers.empty()) {
    if (!write_oldest()) {
      return;
    }
  }
  if (read_failure) {
    std::rethrow_exception(read_failure);
  }
}

void read_input(const std::string& name, const read_request& request, field_reader& reader,
                ordered_chunk_reader* parallel, output_sink& sink, run_totals& totals) {
  std::optional<input_file> input;
  try {
    input.emplace(name);
  } catch (const std::system_error& error) {
    print_error(name + ": " + error.code().message());
    totals.trouble = true;
    return;
  }
  const std::string label(input->label());
  line_reader lines(input->fd());
  progress_display progress(progress_allowed(request.quiet), label, input->regular_size());
  std::optional<csv_passthrough> csv;
  if (request.csv) {
    csv.emplace(reader, *request.csv, label);
  }
  std::string messages;
  std::uint64_t next_line = 1;
  std::uint64_t fields = 0;
  try {
    if (parallel != nullptr) {
      read_in_parallel(lines, input->fd(), label, *parallel, sink, progress, totals);
      return;
    }
    std::string_view chunk;
    while (lines.next(chunk)) {
      if (csv) {
        csv->feed(chunk, sink.buffer(), messages);
        fields = csv->cells_read();
      } else {
        const chunk_totals done =
            read_chunk(reader, line_chunk{chunk, label, next_line}, sink.buffer(), messages);
        next_line += done.fields;
        fields += done.fields;
        totals.refused += done.refused;
      }
      sink.written();
      emit_messages(messages, sink, progress);
      if (!sink.ok()) {
        return;  // the caller reports it
      }
      progress.update(lines.bytes_read(), fields);
    }
    if (csv) {
      csv->finish(sink.buffer(), messages);
      sink.written();
      emit_messages(messages, sink, progress);
    }
  } catch (const std::system_error& error) {
    emit_messages(messages, sink, progress);
    print_error(label + ": " + error.code().message());
    totals.trouble = true;
  } catch (const csv_input_error& error) {
    emit_messages(messages, sink, progress);
    print_error(error.what());
    totals.trouble = true;
  }
  if (csv) {
    totals.refused += csv->cells_refused();
  }
}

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

  const module_session session(find_module(request.module), request.host);
  field_reader reader(session.eurox_routine(), request.settings, std::move(converter));
  // CSV records may span lines inside quotes, so CSV input is read on this
  // thread alone.
  std::optional<ordered_chunk_reader> parallel;
  if (request.jobs > 1 && !request.csv) {
    parallel.emplace(reader, request.jobs);
  }
  ordered_chunk_reader* const readers = parallel ? &*parallel : nullptr;

  output_sink sink(STDOUT_FILENO);
  run_totals totals;
  if (request.files.empty()) {
    read_input(std::string(kStdinName), request, reader, readers, sink, totals);
  }
  for (const std::string& name : request.files) {
    if (!sink.ok()) {
      break;
    }
    read_input(name, request, reader, readers, sink, totals);
  }
  sink.flush();
  if (!sink.ok()) {
    print_error(std::string("cannot write the output: ") + std::strerror(sink.error()));
    return kExitTrouble;
  }
  if (totals.trouble) {
    return kExitTrouble;
  }
  return totals.refused > 0 ? kExitRefused : kExitOk;
}

}  // namespace eurox
