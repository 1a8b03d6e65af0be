// The tool's whole read held to the invariant of tests/tool/invariant_oracle.hpp:
// in CSV mode only the chosen cells' bytes change, each into the value the
// tool gives for that field alone, the missing text or the cell as it stood;
// in line mode one output line per input line. The input is a description
// (tests/tool/invariant_case.hpp) that expands into a text shaped around
// read blocks, byte order marks, UTF-16, long cells of wide characters,
// quotes never closed, CR LF and compression, up to a few MiB.
//
// Each run goes through the command's own parts in this process: the
// arguments through the command line's parser and checks, the input file
// (a memfd named /proc/self/fd/N) through the input pipeline on one job,
// the output into another memfd, standard error into a third. The module is
// loaded once. The reference readings come from a second run in line mode.
#include <sys/mman.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/read_options.hpp"
#include "field/module_session.hpp"
#include "fuzz_fixture.hpp"
#include "fuzz_input.hpp"
#include "input/encoding_converter.hpp"
#include "invariant_case.hpp"
#include "invariant_oracle.hpp"
#include "output/messages.hpp"
#include "output/output_sink.hpp"
#include "pipeline/input_pipeline.hpp"
#include "pipeline/ordered_chunk_reader.hpp"
#include "pipeline/worker_factory.hpp"

namespace {

struct run_result {
  std::string out;
  std::string err;
  int exit_status = 0;
};

[[noreturn]] void stop(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant_fuzz: %s: %s\n", what, detail.c_str());
  __builtin_trap();
}

int new_memfd(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) {
    stop("memfd_create", name);
  }
  return fd;
}

void replace_contents(int fd, std::string_view bytes) {
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
    stop("cannot empty a memfd", "");
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) {
      stop("cannot write a memfd", "");
    }
    at += static_cast<std::size_t>(n);
  }
}

std::string contents(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = pread(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
    if (n <= 0) {
      stop("cannot read a memfd", "");
    }
    at += static_cast<std::size_t>(n);
  }
  return bytes;
}

struct fixture {
  fixture()
      : session(MORVANEL_FUZZ_MODULE_PATH, eurox::host_settings{}, eurox::report_host_failure),
        input(new_memfd("invariant-input")),
        output(new_memfd("invariant-output")),
        errors(new_memfd("invariant-errors")),
        input_name("/proc/self/fd/" + std::to_string(input)) {
    (void)session.eurox_routine();
  }

  eurox::module_session session;
  int input;
  int output;
  int errors;
  std::string input_name;
};

FUZZ_SUPPORT_FIXTURE(fixture, "invariant_fuzz")

// What every reader is made of, as run_read makes it: the module's facts
// and the euro sign in UTF-8 for the messages.
eurox::reader_recipe recipe_for(const eurox::read_request& request,
                                const eurox::module_session& session) {
  eurox::reader_recipe recipe{request.module_path,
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
    const std::string byte(1, static_cast<char>(*euro));
    eurox::encoding_converter to_utf8(request.host_encoding->name, "UTF-8");
    const eurox::encoding_converter::result sign = to_utf8.convert(byte);
    if (sign.status == hostsim::status_code::ok) {
      recipe.print.euro_sign = sign.text;
    }
  }
  return recipe;
}

eurox::read_request parsed(const std::vector<std::string>& args, const std::string& file) {
  CLI::App app{"eurox"};
  app.allow_windows_style_options(false);
  CLI::App* read = app.add_subcommand("read");
  eurox::read_arguments arguments;
  eurox::add_read_options(*read, arguments);
  std::vector<std::string> line{"eurox", "read"};
  line.insert(line.end(), args.begin(), args.end());
  line.insert(line.end(), {"--module", MORVANEL_FUZZ_MODULE_PATH, "--quiet", file});
  std::vector<char*> pointers;
  for (std::string& word : line) {
    pointers.push_back(word.data());
  }
  try {
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::ParseError& error) {
    stop("the arguments do not parse", error.what());
  }
  eurox::read_request request = eurox::make_read_request(arguments);
  request.jobs = 1;
  return request;
}

// `eurox read ARGS` on `input`, as run_read does it, on this thread.
run_result run(const std::vector<std::string>& args, std::string_view input) {
  fixture& f = the_fixture();
  replace_contents(f.input, input);
  replace_contents(f.output, {});
  replace_contents(f.errors, {});
  const eurox::read_request request = parsed(args, f.input_name);
  eurox::worker_factory workers(recipe_for(request, f.session), f.session,
                                eurox::report_host_failure);
  const std::unique_ptr<eurox::chunk_worker> here = workers.shared_worker();
  std::fflush(stderr);
  const int saved_err = dup(STDERR_FILENO);
  dup2(f.errors, STDERR_FILENO);
  run_result r;
  {
    eurox::output_sink sink(f.output);
    eurox::run_totals totals;
    {
      eurox::ordered_chunk_reader readers(1, *here, [&workers] { return workers.own_worker(); });
      eurox::input_pipeline pipeline(request, readers, *here, nullptr, sink, totals);
      pipeline.read(f.input_name);
    }
    sink.flush();
    r.exit_status = !sink.ok() || totals.trouble                                     ? 2
                    : totals.fields.refused > 0 || totals.fields.unclosed_quotes > 0 ? 1
                                                                                     : 0;
  }
  dup2(saved_err, STDERR_FILENO);
  close(saved_err);
  r.out = contents(f.output);
  r.err = contents(f.errors);
  return r;
}

std::string shown(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    line += " '" + arg + "'";
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view description(reinterpret_cast<const char*>(data), size);
  const invariant::run_case c = invariant::expand(description);
  const std::vector<std::string> fields = invariant::fields_to_look_up(c);
  invariant::readings known;
  if (!fields.empty()) {
    const run_result reference =
        run(invariant::reference_arguments(c.settings), invariant::reference_input(fields));
    if (reference.exit_status > 1) {
      stop("the reference run failed", reference.err);
    }
    known = invariant::readings_of(fields, reference.out);
  }
  const invariant::expectation expected = invariant::expect(c, known);
  const std::vector<std::string> args = invariant::arguments(c.settings);
  const run_result r = run(args, invariant::input_of(c));
  const std::string broken =
      invariant::mismatch(expected, r.out, r.exit_status, r.err, the_fixture().input_name);
  if (!broken.empty()) {
    stop("promise broken",
         broken + "\nread" + shown(args) + ", " + std::to_string(c.text.size()) +
             " bytes of text\ndescription: " + fuzz_support::printable(description) +
             "\nstandard error: " + r.err.substr(0, 2000));
  }
  return 0;
}
