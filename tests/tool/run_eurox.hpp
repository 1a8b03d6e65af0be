// Runs the built eurox binary as a user would: arguments, bytes on standard
// input, and a clean environment (no EUROX_MODULE, no CI) unless a case adds
// variables. Standard output and standard error come back separately.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eurox_test {

struct run_result {
  int exit_status = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
  int signal = 0;        // the signal that ended it, if one did
  long max_rss_kib = 0;  // its peak resident memory (of the program run, not its children)
};

run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       std::string_view input = {}, const std::vector<std::string>& env = {});

inline run_result run_eurox(const std::vector<std::string>& args, std::string_view input = {},
                            const std::vector<std::string>& env = {}) {
  return run_program(EUROX_PATH, args, input, env);
}

// eurox with its standard streams joined as a shell joins them (on POSIX
// through /bin/sh, on Windows with the system's pipes):
// standard input through a pipe that the bytes of `file` are written into,
// in pieces of `piece` bytes when given, else as fast as the writer can;
run_result run_eurox_piped(const std::vector<std::string>& args, const std::string& file,
                           std::size_t piece = 0);
// standard error into the same file as standard output, which `out` holds;
run_result run_eurox_errors_with_output(const std::vector<std::string>& args);
// standard output that refuses every write (POSIX /dev/full, on Windows a
// pipe that no one reads).
run_result run_eurox_unwritable_output(const std::vector<std::string>& args);
// eurox where no copy of the module can be written: on POSIX no file may
// grow (ulimit -f 0, SIGXFSZ ignored, so a write fails with EFBIG) and the
// output goes out through pipes; on Windows the temporary folder does not
// exist.
run_result run_eurox_without_module_copies(const std::vector<std::string>& args);

// The variable that names the temporary folder the tool makes its files in.
#ifdef _WIN32
inline constexpr char kTemporaryFolderVariable[] = "TMP";
#else
inline constexpr char kTemporaryFolderVariable[] = "TMPDIR";
#endif

// A scratch directory removed with everything in it when the object goes.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::string& path() const noexcept { return path_; }
  // Writes `bytes` to path()/name and returns the full path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

std::string read_file(const std::string& path);

inline std::string source_path(const std::string& relative) {
  return std::string(MORVANEL_SOURCE_DIR) + "/" + relative;
}

}  // namespace eurox_test
