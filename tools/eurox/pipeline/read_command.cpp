#include "pipeline/read_command.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/exit_status.hpp"
#include "common/heap_for_threads.hpp"
#include "field/private_module_copy.hpp"
#include "input/encoding_converter.hpp"
#include "input/input_file.hpp"
#include "input/record_reader.hpp"
#include "output/diagnostic.hpp"
#include "output/messages.hpp"
#include "output/output_sink.hpp"
#include "output/refusal_summary.hpp"
#include "pipeline/address_space_fit.hpp"
#include "pipeline/input_pipeline.hpp"
#include "pipeline/ordered_chunk_reader.hpp"
#include "pipeline/worker_factory.hpp"

namespace eurox {
namespace {

// What every reader is made of, with the facts the module gives of itself:
// the widest field from its reader's definition, the euro sign from the euro
// state it keeps in the host's registry, and the host's tables it reads.
reader_recipe recipe_for(const read_request& request, const module_session& session) {
  reader_recipe recipe{request.module_path,
                       request.host,
                       request.field,
                       request.print,
                       request.form,
                       std::string(request.input_encoding->name),
                       std::string(request.host_encoding->name)};
  recipe.field.module = session.facts();
  recipe.print.most_width = recipe.field.module.most_width;
  recipe.print.euro_sign.clear();
  if (const std::optional<unsigned char> euro = recipe.field.module.euro_char) {
    // The result may be the byte itself, passed through: it must outlive it.
    const std::string byte(1, static_cast<char>(*euro));
    encoding_converter to_utf8(request.host_encoding->name, "UTF-8");
    const encoding_converter::result sign = to_utf8.convert(byte);
    if (sign.status == hostsim::status_code::ok) {
      recipe.print.euro_sign = sign.text;
    }
  }
  return recipe;
}

// Fields the module read that are no plain European number: with --lenient
// perhaps misread ("-5.00" as -500), in the checked reading such as "$ 1.000".
void warn_about_lenient_fields(std::uint64_t lenient, reading_mode reading, diagnostic_form form) {
  const std::string counted =
      grouped_count(lenient) + (lenient == 1 ? " field was" : " fields were");
  if (reading == reading_mode::lenient) {
    say_note(form, "warning: " + counted +
                       " read although no plain European number (such as \"-5.00\", \"9,90-\", "
                       "\"31.12.2024\"); without --lenient they are checked");
    return;
  }
  say_note(form, "warning: " + counted +
                     " read although no plain European number (such as \"$ 1.000\"); --strict "
                     "refuses them");
}

// The chunks the first file named makes, by its size; 0 for standard input
// and whatever is no regular file.
std::uint64_t first_file_chunks(const read_request& request) {
  if (request.files.empty() || request.files.front() == kStdinName) {
    return 0;
  }
  std::error_code error;
  const std::filesystem::path first(request.files.front());
  if (!std::filesystem::is_regular_file(first, error)) {
    return 0;
  }
  const std::uintmax_t size = std::filesystem::file_size(first, error);
  return error ? 0 : size / record_reader::kDefaultBlock;
}

}  // namespace

int run_read(const read_request& request) {
  // Under a limit on the address space, as many as it leaves room for.
  const unsigned jobs = fit_jobs_to_address_space(request.jobs);
  if (jobs > 1) {
    keep_large_buffers_in_heap();
  }
  const module_session session(request.module_path, request.host, report_host_failure);
  // The routine query runs first: it resolves the euro sign the recipe reads.
  (void)session.eurox_routine();
  // What the workers have to say waits for its place after the output.
  deferred_notes notes;
  worker_factory workers(recipe_for(request, session), session, report_host_failure, notes);
  // What this thread reads with, and the conversion its header search
  // compares names in, are made before any worker starts and kept until
  // every worker has stopped: no library is loaded or unloaded here while a
  // worker loads its own (see worker_factory).
  const std::unique_ptr<chunk_worker> here = workers.shared_worker();
  std::optional<encoding_converter> header_names;
  if (request.csv && (request.csv->header || request.csv->find_columns)) {
    header_names.emplace(request.input_encoding->name, "UTF-8");
  }
  output_sink sink(STDOUT_FILENO);
  if (jobs > 1) {
    // The thread that feeds the readers has enough to do without writing.
    sink.write_behind();
  }
  run_totals totals;
  {
    ordered_chunk_reader readers(
        jobs, *here, [&workers] { return workers.own_worker(); }, notes);
    if (kCopiesGoWithTheProcess) {
      // The command ends the process: the workers' hosts go with it.
      readers.leave_readers_to_exit();
    }
    // The first file's size, as a hint: the workers it needs start now and
    // load their hosts while this thread sets the input up (the input's own
    // size, once open, decides the rest).
    if (const std::uint64_t chunks = first_file_chunks(request); chunks > 0) {
      sink.start_writing_behind();
      readers.expect(chunks, record_reader::kDefaultBlock);
    }
    input_pipeline pipeline(request, readers, *here, header_names ? &*header_names : nullptr, sink,
                            totals, notes);
    if (request.files.empty()) {
      pipeline.read(std::string(kStdinName));
    }
    for (const std::string& name : request.files) {
      if (!sink.ok()) {
        break;
      }
      pipeline.read(name);
    }
  }
  // Every worker has stopped: the summary may load the conversion it names
  // placeholders in.
  sink.flush();
  for (const std::string& note : notes.take()) {
    say_note(request.print.diagnostics, note);
  }
  if (!sink.ok()) {
    say_note(request.print.diagnostics,
             std::string("cannot write the output: ") + std::strerror(sink.error()) +
                 (sink.cut_back() ? " (the file is cut back to its last whole record)" : ""));
    return kExitTrouble;
  }
  if (totals.fields.lenient > 0) {
    warn_about_lenient_fields(totals.fields.lenient, request.field.reading,
                              request.print.diagnostics);
  }
  if (totals.fields.refused > 0) {
    say_note(request.print.diagnostics,
             refusal_summary(totals.fields, request.input_encoding->name));
  }
  if (totals.trouble) {
    return kExitTrouble;
  }
  return totals.fields.refused > 0 || totals.fields.unclosed_quotes > 0 ? kExitRefused : kExitOk;
}

}  // namespace eurox
