// Out-of-memory sweep over the tool's own paths: `eurox read` runs in a
// process of its own (fork) once for every allocation point N, with the N-th
// call of operator new failing, from the command line through the factory,
// the workers, the header search and the output, until a run meets no
// failure. Every run must end cleanly: no abort, the run's output as far as
// whole records go, its messages as far as they went, and "eurox: out of
// memory" with status 2, or, where the failure is one the tool gets over,
// the output of a run without it. A failure on a thread other than the
// command's (a worker's) is always got over: the others read its chunk.
//
// An allocation the host makes while the module calls one of its services is
// the host's to handle (it answers the module with a failure status, and the
// module reports it, as the module's own sweep checks): the sweep lets those
// succeed and fails the next allocation instead. It tells them by the stack,
// which then runs through a copy of the module.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/eurox_main.hpp"
#include "param_name.hpp"
#include "run_eurox.hpp"

namespace {

// The allocation that fails: counted down by every operator new; 0 is none.
std::atomic<std::uint64_t> countdown{0};
std::atomic<bool> failure_met{false};
std::atomic<bool> failure_off_main{false};  // on a thread other than the command's
pid_t main_thread = 0;
thread_local bool looking_at_stack = false;

bool beneath_the_module() {
  void* frames[256];
  const int count = backtrace(frames, 256);
  for (int i = 0; i < count; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr) {
      const std::string_view file = info.dli_fname;
      if (file.starts_with("/proc/self/fd/") || file == MORVANEL_MODULE_PATH) {
        return true;
      }
    }
  }
  return false;
}

// True when this allocation is the one to fail.
bool fails_now() {
  std::uint64_t left = countdown.load(std::memory_order_relaxed);
  while (left != 0) {
    if (countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      if (left != 1) {
        return false;
      }
      looking_at_stack = true;
      const bool host_side = beneath_the_module();
      looking_at_stack = false;
      if (host_side) {
        countdown.store(1, std::memory_order_relaxed);  // the next one fails instead
        return false;
      }
      failure_met.store(true, std::memory_order_relaxed);
      failure_off_main.store(gettid() != main_thread, std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}

void* allocate(std::size_t size) {
  if (!looking_at_stack && fails_now()) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
// The forms that answer null (std::stable_sort's buffer, say) fail the same
// way, and free what they get as the others do.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

using eurox_test::read_file;
using eurox_test::scratch_dir;

struct sweep_run {
  bool exited = false;  // false: killed by a signal (an abort)
  int status = -1;
  bool failure_met = false;
  bool failure_off_main = false;
  std::string out;
  std::string err;
};

// A run of `eurox` with `args`, its `point`-th allocation failing (0: none),
// in a process of its own so that whatever the failure leaves behind goes
// with it. Up to `at_once` runs are in flight.
class sweeper {
 public:
  sweeper(std::vector<std::string> args, const scratch_dir& dir)
      : args_(std::move(args)), dir_(dir) {
    // The stack is first looked at in the parent: backtrace loads what it
    // needs once.
    void* frame[1];
    (void)backtrace(frame, 1);
    shared_ =
        static_cast<point_record*>(mmap(nullptr, sizeof(point_record) * kMostPoints,
                                        PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  }
  ~sweeper() { munmap(shared_, sizeof(point_record) * kMostPoints); }

  static constexpr std::size_t kMostPoints = 1 << 16;

  // The runs of points [first, first + count), in order.
  std::vector<sweep_run> run(std::size_t first, std::size_t count) {
    std::vector<pid_t> children;
    for (std::size_t point = first; point < first + count; ++point) {
      children.push_back(start(point));
    }
    std::vector<sweep_run> runs;
    for (std::size_t i = 0; i < children.size(); ++i) {
      runs.push_back(finish(children[i], first + i));
    }
    return runs;
  }

 private:
  std::string file(std::size_t point, const char* stream) const {
    return dir_.path() + "/" + std::to_string(point) + "." + stream;
  }

  pid_t start(std::size_t point) {
    shared_[point % kMostPoints].met.store(false);
    shared_[point % kMostPoints].off_main.store(false);
    const pid_t child = fork();
    if (child != 0) {
      return child;
    }
    const int out = open(file(point, "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(file(point, "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args_) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    main_thread = gettid();
    countdown.store(point);
    const int status = eurox::eurox_main(static_cast<int>(args_.size()), argv.data());
    shared_[point % kMostPoints].met.store(failure_met.load());
    shared_[point % kMostPoints].off_main.store(failure_off_main.load());
    _exit(status);
  }

  sweep_run finish(pid_t child, std::size_t point) {
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    sweep_run r;
    r.exited = WIFEXITED(wait_status);
    r.status = r.exited ? WEXITSTATUS(wait_status) : -1;
    r.failure_met = shared_[point % kMostPoints].met.load();
    r.failure_off_main = shared_[point % kMostPoints].off_main.load();
    r.out = read_file(file(point, "out"));
    r.err = read_file(file(point, "err"));
    unlink(file(point, "out").c_str());
    unlink(file(point, "err").c_str());
    return r;
  }

  // What a run's process learnt of its failure, for the parent.
  struct point_record {
    std::atomic<bool> met;
    std::atomic<bool> off_main;
  };

  std::vector<std::string> args_;
  const scratch_dir& dir_;
  point_record* shared_;
};

// Whether `part` is `whole` up to the end of one of its lines.
bool whole_lines_of(const std::string& part, const std::string& whole) {
  return whole.starts_with(part) && (part.empty() || part.back() == '\n');
}

void expect_clean(const sweep_run& r, const sweep_run& unharmed, std::size_t point) {
  SCOPED_TRACE("allocation " + std::to_string(point) + " failed\n" + r.err);
  ASSERT_TRUE(r.exited) << "killed by a signal";
  if (r.status != 2 || r.failure_off_main) {
    // Got over: what a run without the failure gives.
    EXPECT_EQ(r.out, unharmed.out);
    EXPECT_EQ(r.err, unharmed.err);
    EXPECT_EQ(r.status, unharmed.status);
    return;
  }
  constexpr std::string_view kOutOfMemory = "eurox: out of memory\n";
  ASSERT_TRUE(r.err.ends_with(kOutOfMemory));
  EXPECT_TRUE(whole_lines_of(r.out, unharmed.out)) << r.out.size() << " bytes out";
  EXPECT_TRUE(whole_lines_of(r.err.substr(0, r.err.size() - kOutOfMemory.size()), unharmed.err));
}

struct sweep_case {
  const char* name;
  std::vector<std::string> options;  // after "read"
  std::string input;
};

class AllocationSweep : public ::testing::TestWithParam<sweep_case> {};

TEST_P(AllocationSweep, EveryFailureEndsCleanly) {
  const scratch_dir dir;
  std::vector<std::string> args{"eurox", "read", "--module", MORVANEL_MODULE_PATH, "--quiet"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  args.push_back(dir.write("input", GetParam().input));
  sweeper runs(args, dir);
  const sweep_run unharmed = runs.run(0, 1).front();
  ASSERT_TRUE(unharmed.exited);
  ASSERT_EQ(unharmed.status, 1) << unharmed.err;
  ASSERT_FALSE(unharmed.failure_met);
  constexpr std::size_t kAtOnce = 16;
  std::size_t points = 0;
  for (std::size_t first = 1; first < sweeper::kMostPoints; first += kAtOnce) {
    bool past_the_last = false;
    for (const sweep_run& r : runs.run(first, kAtOnce)) {
      ++points;
      if (!r.failure_met) {
        past_the_last = true;
        EXPECT_TRUE(r.exited && r.out == unharmed.out && r.err == unharmed.err);
        break;
      }
      expect_clean(r, unharmed, points);
      if (::testing::Test::HasFatalFailure()) {
        return;
      }
    }
    if (past_the_last) {
      break;
    }
  }
  RecordProperty("allocation_points", static_cast<int>(points));
  EXPECT_GT(points, 100u);
}

std::string mixed_lines() {
  std::string lines = "1.234,56\n((2\n\xE2\x82\xAC 3,5\r\n\n-\n";
  lines += std::string(300 << 10, '7') + "\n";  // longer than a read block
  return lines +
         "\xFF"
         "9\n8,25";
}

// Four blocks' worth: the workers a file keeps busy start one another.
std::string many_lines() {
  std::string lines = "((2\n";
  while (lines.size() < (1100u << 10)) {
    lines += "1.234,56\n-7\n";
  }
  return lines;
}

std::string bank_export() {
  std::string csv = "Konto;DE00 1234\nSaldo;1.000,00\n\nDatum;Text;Betrag\n";
  for (int record = 0; record < 40; ++record) {
    csv += "02.01.;\"Miete; \"\"Januar\"\"\";-" + std::to_string(record) + ".850,00\n";
  }
  return csv + "03.01.;x;(12\n04.01.;\"offen;5\n";
}

INSTANTIATE_TEST_SUITE_P(
    ToolPaths, AllocationSweep,
    ::testing::Values(sweep_case{"LinesOnOneThread", {"--jobs", "1"}, mixed_lines()},
                      sweep_case{"LinesOnWorkers", {"--jobs", "2"}, mixed_lines()},
                      sweep_case{"LinesOnWorkersStartingEachOther", {"--jobs", "4"}, many_lines()},
                      sweep_case{"CsvHeaderOnWorkers",
                                 {"--jobs", "2", "--csv", "--header", "--columns", "Betrag"},
                                 bank_export()}),
    test_names::param_name);

}  // namespace
