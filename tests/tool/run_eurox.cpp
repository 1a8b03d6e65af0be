/*
 * Runs a program to its end with its three standard streams on files in a scratch directory, then
 * collects exit status, signal, peak memory and both outputs. The shell helpers wrap eurox in a
 * script for /bin/sh or bash and go through the same run, so there the process waited for is the
 * shell. Since the streams are files, a child with much output cannot block on a full pipe while
 * the parent waits.
 */
#include "run_eurox.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace eurox_test {
namespace {

// The '=' belongs to the prefix, so only the variables of exactly these names are dropped; one
// called CI_JOB, for example, is passed on.
bool kept_from_parent(std::string_view variable) {
  return !variable.starts_with("EUROX_MODULE=") && !variable.starts_with("CI=");
}

}  // namespace

scratch_dir::scratch_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "eurox-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so `pattern` holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

scratch_dir::~scratch_dir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string scratch_dir::write(const std::string& name, std::string_view bytes) const {
  const std::string full = path_ + "/" + name;
  std::ofstream file(full, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       std::string_view input, const std::vector<std::string>& env) {
  // Must live until both outputs have been read, since its destructor removes the files.
  const scratch_dir files;
  const std::string in = files.write("stdin", input);
  const std::string out = files.path() + "/stdout";
  const std::string err = files.path() + "/stderr";

  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), args.begin(), args.end());
  // The pointers refer into the strings of `arguments`, so that vector must be complete before
  // they are taken and stay unchanged until the spawn. The same holds for `variables` and `envp`;
  // both lists end in a null pointer.
  std::vector<char*> argv;
  for (std::string& a : arguments) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    if (kept_from_parent(*e)) {
      variables.emplace_back(*e);
    }
  }
  variables.insert(variables.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& v : variables) {
    envp.push_back(v.data());
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, hence strerror(spawned) and not errno.
  if (spawned != 0) {
    throw std::runtime_error("cannot run " + program + ": " + std::strerror(spawned));
  }
  int wait_status = 0;
  rusage usage{};
  // wait4 also gives the resource usage of this one child; a wait interrupted by a signal is
  // started again.
  while (wait4(child, &wait_status, 0, &usage) < 0 && errno == EINTR) {
  }
  run_result result;
  result.exit_status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  result.max_rss_kib = usage.ru_maxrss;
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

namespace {

// The shell runs `script` with eurox and its arguments as "$@".
run_result run_eurox_in_shell(const std::string& script, const std::vector<std::string>& args,
                              const std::vector<std::string>& before = {}) {
  // With -c, the word after the script becomes $0, so "sh" fills that place and "$@" starts with
  // `before`, followed by eurox and its arguments.
  std::vector<std::string> words{"-c", script, "sh"};
  words.insert(words.end(), before.begin(), before.end());
  words.push_back(EUROX_PATH);
  words.insert(words.end(), args.begin(), args.end());
  return run_program("/bin/sh", words);
}

}  // namespace

run_result run_eurox_piped(const std::vector<std::string>& args, const std::string& file,
                           std::size_t piece) {
  // The file's path arrives as $1 and is shifted away, so that "$@" is eurox and its arguments
  // alone. A `piece` of 7 gives "dd bs=7", which writes 7 bytes at a time. The pipeline's status
  // is that of its last command, eurox.
  const std::string writer = piece == 0
                                 ? "cat \"$input\""
                                 : "dd bs=" + std::to_string(piece) + " status=none < \"$input\"";
  return run_eurox_in_shell("input=$1; shift; " + writer + " | \"$@\"", args, {file});
}

run_result run_eurox_errors_with_output(const std::vector<std::string>& args) {
  return run_eurox_in_shell("\"$@\" 2>&1", args);
}

run_result run_eurox_unwritable_output(const std::vector<std::string>& args) {
  return run_eurox_in_shell("\"$@\" > /dev/full", args);
}

run_result run_eurox_without_module_copies(const std::vector<std::string>& args) {
  // Descriptor 3 keeps the outer standard output. Eurox's output goes through the inner cat to it,
  // and its errors through the outer cat to standard error. Both cats run outside the subshell
  // with the limit, so they can still write to the result files. The ignored XFSZ survives the
  // exec, and pipefail passes on eurox's failure although a cat ends each pipeline.
  std::vector<std::string> words{"-o", "pipefail", "-c",
                                 "{ { (trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\") | "
                                 "cat >&3; } 2>&1 | cat >&2; } 3>&1",
                                 EUROX_PATH};
  words.insert(words.end(), args.begin(), args.end());
  return run_program("/bin/bash", words);
}

}  // namespace eurox_test
