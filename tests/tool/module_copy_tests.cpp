// Each worker's copy of the module: an unnamed file that no other process can
// reach, so that nothing in the temporary folder is ever loaded, and nothing
// is left there however a run ends.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_eurox.hpp"

extern char** environ;

namespace eurox_test {
namespace {

// Lines enough for every worker to start.
std::string many_lines() {
  std::string lines;
  for (int line = 1; line <= 300000; ++line) {
    lines += std::to_string(line) + ",5\n";
  }
  return lines;
}

// The folder's entries, but for the thread sanitizer's: its runtime keeps a
// file of its own there for a moment while a program starts (tsan.rodata.PID).
std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with("tsan.")) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

// A temporary folder that any user may write to, without the sticky bit.
std::string shared_folder(const scratch_dir& dir) {
  const std::string folder = dir.path() + "/tmp";
  EXPECT_EQ(mkdir(folder.c_str(), 0777), 0);
  EXPECT_EQ(chmod(folder.c_str(), 0777), 0);
  return folder;
}

// While a run starts, another process's library takes the place of every
// file in the temporary folder, again and again: none is ever loaded, and the
// output is what one thread gives.
TEST(ModuleCopies, CannotBeSwapped) {
  const scratch_dir dir;
  const std::string folder = shared_folder(dir);
  const std::string input = dir.write("lines.txt", many_lines());
  const std::string marker = dir.path() + "/swapped-in-library-ran";
  const std::string staging = dir.path() + "/staging";
  const run_result one_thread = run_eurox({"read", "--jobs", "1", input});
  ASSERT_EQ(one_thread.exit_status, 0);

  std::atomic<bool> stop{false};
  std::atomic<int> swapped{0};
  std::thread swapper([&] {
    while (!stop.load()) {
      for (const std::string& name : entries_of(folder)) {
        std::error_code ignored;
        std::filesystem::copy_file(SWAPPED_IN_LIBRARY_PATH, staging,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        if (std::rename(staging.c_str(), (folder + "/" + name).c_str()) == 0) {
          ++swapped;
        }
      }
    }
  });
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const run_result r = run_eurox({"read", "--jobs", "8", input}, {},
                                   {"TMPDIR=" + folder, "SWAPPED_IN_MARKER=" + marker});
    EXPECT_TRUE(r.out == one_thread.out) << r.out.size() << " bytes";
    EXPECT_EQ(r.err, one_thread.err);
    EXPECT_EQ(r.exit_status, 0);
  }
  stop = true;
  swapper.join();
  EXPECT_FALSE(std::filesystem::exists(marker)) << "a library from the temporary folder was loaded";
  EXPECT_EQ(swapped.load(), 0) << "the run left files in the temporary folder to swap";
  EXPECT_TRUE(entries_of(folder).empty());
}

// `eurox read` on `input`, started and not waited for, with TMPDIR `folder`.
pid_t start_eurox(const std::string& input, const std::string& folder) {
  std::vector<std::string> variables{"TMPDIR=" + folder};
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("TMPDIR=")) {
      variables.emplace_back(*e);
    }
  }
  std::vector<char*> envp;
  for (std::string& v : variables) {
    envp.push_back(v.data());
  }
  envp.push_back(nullptr);
  std::string program = EUROX_PATH;
  std::string read = "read";
  std::string quiet = "--quiet";
  std::string path = input;
  char* argv[] = {program.data(), read.data(), quiet.data(), path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, EUROX_PATH, &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// A run cut short while its workers start leaves nothing in the temporary
// folder, whatever the signal, SIGKILL included.
TEST(ModuleCopies, LeaveNothingWhenARunIsCutShort) {
  const scratch_dir dir;
  const std::string folder = shared_folder(dir);
  const std::string input = dir.write("lines.txt", many_lines());
  for (const int sig : {SIGINT, SIGTERM, SIGKILL}) {
    for (const int delay_ms : {0, 2, 5, 10, 20, 40}) {
      SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(delay_ms) + " ms");
      const pid_t child = start_eurox(input, folder);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      kill(child, sig);
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      EXPECT_TRUE(entries_of(folder).empty());
    }
  }
  // A reader that goes away after the first line.
  const run_result head = run_program(
      "/bin/sh", {"-c", "TMPDIR=\"$2\" \"$0\" read \"$1\" | head -1", EUROX_PATH, input, folder});
  EXPECT_EQ(head.out, "1.5\n");
  EXPECT_TRUE(entries_of(folder).empty());
}

}  // namespace
}  // namespace eurox_test
