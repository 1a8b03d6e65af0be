// The tool's whole read held to the invariant of tests/tool/invariant_oracle.hpp:
// in CSV mode only the chosen cells' bytes change, each into the value the
// tool gives for that field alone, the missing text or the cell as it stood;
// in line mode one output line per input line. The input is a description
// (tests/tool/invariant_case.hpp) that expands into a text shaped around
// read blocks, byte order marks, UTF-16, long cells of wide characters,
// quotes never closed, CR LF and compression, up to a few MiB.
//
// Each run is the command itself, eurox_main, in this process: the input
// file a memfd named /proc/self/fd/N, standard output and standard error
// memfds of their own for the run. One job (more would leave their module
// copies loaded for the process' exit). The module stays loaded between runs
// (a handle of the target's own), so that each run's host finds it there
// rather than loading it afresh. The reference readings come from a second
// run in line mode.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/eurox_main.hpp"
#include "fuzz_fixture.hpp"
#include "fuzz_input.hpp"
#include "invariant_case.hpp"
#include "invariant_oracle.hpp"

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
      : module(dlopen(MORVANEL_FUZZ_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)),
        input(new_memfd("invariant-input")),
        output(new_memfd("invariant-output")),
        errors(new_memfd("invariant-errors")),
        input_name("/proc/self/fd/" + std::to_string(input)) {
    if (module == nullptr) {
      stop("cannot load the module", dlerror());
    }
  }

  void* module;
  int input;
  int output;
  int errors;
  std::string input_name;
};

FUZZ_SUPPORT_FIXTURE(fixture, "invariant_fuzz")

// `eurox read ARGS` on `input`, with its standard streams into memfds.
run_result run(const std::vector<std::string>& args, std::string_view input) {
  fixture& f = the_fixture();
  replace_contents(f.input, input);
  replace_contents(f.output, {});
  replace_contents(f.errors, {});
  std::vector<std::string> line{"eurox", "read"};
  line.insert(line.end(), args.begin(), args.end());
  line.insert(line.end(), {"--module", MORVANEL_FUZZ_MODULE_PATH, "--quiet", f.input_name});
  std::vector<char*> pointers;
  for (std::string& word : line) {
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  dup2(f.output, STDOUT_FILENO);
  dup2(f.errors, STDERR_FILENO);
  run_result r;
  r.exit_status = eurox::eurox_main(static_cast<int>(line.size()), pointers.data());
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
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
  invariant::case_settings one_job = c.settings;
  one_job.jobs = 1;
  const std::vector<std::string> args = invariant::arguments(one_job);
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
