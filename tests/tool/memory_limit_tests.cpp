// Memory: under a limit on its address space (ulimit -v) a run ends with its
// output or with "eurox: out of memory" after whole lines, never an abort;
// and what a run holds is bounded by the read block and the jobs, not by how
// long a record is.
//
// Neither holds under the sanitizers, which reserve terabytes of address
// space for their shadow memory and keep freed blocks in quarantine: these
// tests skip there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run_eurox.hpp"

namespace eurox_test {
namespace {

#if defined(MORVANEL_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#if defined(EUROX_UNDER_EMULATOR)
constexpr bool kEmulated = true;
#else
constexpr bool kEmulated = false;
#endif
constexpr const char* kEmulatorReason =
    "the tool runs inside an emulator here, and the limits bound the emulator's own memory and "
    "threads, not the tool's";
constexpr const char* kSanitizerReason =
    "the sanitizers reserve terabytes of address space for their shadow memory and hold freed "
    "blocks back: a limit on the address space, or on the resident memory, does not apply";

// Many lines, refused ones among them.
std::string many_lines() {
  std::string lines;
  for (int line = 1; line <= 200000; ++line) {
    lines += line % 101 == 0 ? "((" + std::to_string(line) + "\n" : std::to_string(line) + ",5\n";
  }
  return lines;
}

struct limit_case {
  std::vector<std::string> jobs;  // empty: the default, all cores
  std::vector<int> limits_kib;
};

// The limits span what a run can meet: memory running out before the module
// is loaded, no worker thread that can start (the command's thread reads),
// and room for every thread.
TEST(MemoryLimit, EndsWithTheOutputOrCleanlyOutOfMemory) {
  if (kSanitized) {
    GTEST_SKIP() << kSanitizerReason;
  }
  if (kEmulated) {
    GTEST_SKIP() << kEmulatorReason;
  }
  const scratch_dir dir;
  const std::string file = dir.write("lines.txt", many_lines());
  const run_result full = run_eurox({"read", "--quiet", "--jobs", "1", file});
  ASSERT_EQ(full.exit_status, 1);
  for (const limit_case& c : {limit_case{{"--jobs", "1"}, {8000, 12000, 24000, 100000}},
                              limit_case{{}, {8000, 12000, 16000, 24000, 3000000}}}) {
    for (const int limit : c.limits_kib) {
      SCOPED_TRACE((c.jobs.empty() ? "all cores" : "--jobs 1") + std::string(", ulimit -v ") +
                   std::to_string(limit));
      std::vector<std::string> args{
          "-c",     "ulimit -v \"$0\" && exec \"$@\"", std::to_string(limit), EUROX_PATH, "read",
          "--quiet"};
      args.insert(args.end(), c.jobs.begin(), c.jobs.end());
      args.push_back(file);
      const run_result r = run_program("/bin/bash", args);
      ASSERT_EQ(r.signal, 0) << r.err;
      EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
      if (r.exit_status == 2) {
        // Out of memory, or, when the space runs out as the module is mapped,
        // the loader's own word for it.
        EXPECT_TRUE(r.err.ends_with("eurox: out of memory\n") ||
                    r.err.find("cannot be loaded as a shared object") != std::string::npos)
            << r.err;
        EXPECT_TRUE(full.out.starts_with(r.out) && (r.out.empty() || r.out.back() == '\n'))
            << r.out.size() << " bytes out";
        continue;
      }
      EXPECT_TRUE(r.out == full.out) << r.out.size() << " bytes, not " << full.out.size();
      EXPECT_EQ(r.exit_status, full.exit_status) << r.err;
    }
  }
}

// Whether the file `part` holds the bytes of the file `whole`, all of them
// or up to the end of one of its lines, read a piece at a time: the test's
// own memory stays small, as the measure of a spawned program's peak
// (MemoryBound) includes its parent's.
enum class file_match { same, whole_lines, other };
file_match compare_files(const std::string& part, const std::string& whole) {
  using file = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  const file a(std::fopen(part.c_str(), "rb"), &std::fclose);
  const file b(std::fopen(whole.c_str(), "rb"), &std::fclose);
  std::vector<char> piece_a(1 << 16);
  std::vector<char> piece_b(1 << 16);
  char last = '\n';
  for (;;) {
    const std::size_t got_a = std::fread(piece_a.data(), 1, piece_a.size(), a.get());
    const std::size_t got_b = std::fread(piece_b.data(), 1, piece_b.size(), b.get());
    if (got_a > got_b || !std::equal(piece_a.begin(), piece_a.begin() + got_a, piece_b.begin())) {
      return file_match::other;
    }
    if (got_a > 0) {
      last = piece_a[got_a - 1];
    }
    if (got_a < got_b) {
      return last == '\n' ? file_match::whole_lines : file_match::other;
    }
    if (got_a == 0) {
      return file_match::same;
    }
  }
}

// Under a limit on the address space, the run on all cores sizes its
// threads to it: it reads to the end wherever one job does, with the same
// output. The input is read in some seventy blocks, enough to start every
// worker; each worker reserved 72 MiB by default (its stack and a heap of
// its own), and with 300 MB a run died after 0-4.6 MB of its 18.9 MB of
// output, at another point each time.
TEST(MemoryLimit, AllCoresReadWhereverOneJobDoes) {
  if (kSanitized) {
    GTEST_SKIP() << kSanitizerReason;
  }
  if (kEmulated) {
    GTEST_SKIP() << kEmulatorReason;
  }
  const scratch_dir dir;
  const std::string file = dir.path() + "/lines.txt";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    for (int line = 1; line <= 2000000; ++line) {
      std::fprintf(out, line % 100003 == 0 ? "((%d\n" : "%d,5\n", line);
    }
    std::fclose(out);
  }
  const std::string output = dir.path() + "/out";
  const std::string full_output = dir.path() + "/full";
  // The output goes to a file, not into this process.
  const auto run = [&](const std::string& limit, const std::vector<std::string>& jobs,
                       const std::string& to) {
    std::vector<std::string> args{
        "-c",       "ulimit -v \"$0\" && out=$1 && shift && exec \"$@\" > \"$out\"",
        limit,      to,
        EUROX_PATH, "read",
        "--quiet"};
    args.insert(args.end(), jobs.begin(), jobs.end());
    args.push_back(file);
    return run_program("/bin/bash", args);
  };
  const run_result full = run("unlimited", {"--jobs", "1"}, full_output);
  ASSERT_EQ(full.exit_status, 1) << full.err;
  const std::string summary = full.err.substr(full.err.rfind('\n', full.err.size() - 2) + 1);
  for (const int limit : {9000, 12000, 16000, 24000, 48000, 100000, 300000, 400000, 1000000}) {
    SCOPED_TRACE("ulimit -v " + std::to_string(limit));
    const bool one_job_reads =
        run(std::to_string(limit), {"--jobs", "1"}, output).exit_status == full.exit_status;
    // All cores, and as many threads as there may be whatever the cores.
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{}, std::vector<std::string>{"--jobs", "15"}}) {
      SCOPED_TRACE(jobs.empty() ? "all cores" : "--jobs 15");
      const run_result r = run(std::to_string(limit), jobs, output);
      ASSERT_EQ(r.signal, 0) << r.err;
      const file_match match = compare_files(output, full_output);
      if (one_job_reads) {
        EXPECT_EQ(r.exit_status, full.exit_status) << r.err;
        EXPECT_TRUE(match == file_match::same) << "the output is not one job's";
        EXPECT_TRUE(r.err.ends_with(summary)) << r.err;
        continue;
      }
      ASSERT_EQ(r.exit_status, 2) << r.err;
      EXPECT_TRUE(r.err.ends_with("eurox: out of memory\n") ||
                  r.err.find("cannot be loaded as a shared object") != std::string::npos)
          << r.err;
      EXPECT_TRUE(match != file_match::other) << "the output is no whole-line part of one job's";
    }
  }
}

// `count` bytes `byte` between `before` and `after`, written in pieces: the
// test's own memory stays small, as the measure of a spawned program's peak
// includes its parent's.
std::string write_long(const scratch_dir& dir, const std::string& name, const std::string& before,
                       char byte, std::size_t count, const std::string& after) {
  const std::string path = dir.write(name, before);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  const std::string piece(1 << 20, byte);
  for (std::size_t left = count; left > 0;) {
    const std::size_t now = std::min(left, piece.size());
    std::fwrite(piece.data(), 1, now, file);
    left -= now;
  }
  std::fputs(after.c_str(), file);
  std::fclose(file);
  return path;
}

// A 64 MB line, a CSV cell of 64 MB inside quotes and a quote left open for
// 64 MB cost what a short record costs: they are read in pieces of a block.
// Held whole, each would take 64 MB at least. A header search over a record
// of 4 Mi empty cells holds the 4 MiB it looks through and a few cells (a
// string per cell took 281 MB).
TEST(MemoryBound, HoldsForAnyRecordLength) {
  if (kSanitized) {
    GTEST_SKIP() << kSanitizerReason;
  }
  if (kEmulated) {
    GTEST_SKIP() << kEmulatorReason;
  }
  constexpr long kBoundKib = 48 * 1024;
  constexpr std::size_t kLong = 64 << 20;
  const scratch_dir dir;
  const std::string line = write_long(dir, "line.txt", "1,5\n", '7', kLong, "\n2,5\n");
  const std::string cell = write_long(dir, "cell.csv", "1,5;\"", '7', kLong, "\";2,5\n3;x;4\n");
  const std::string open = write_long(dir, "open.csv", "1,5;\"", '7', kLong, "\n2,5;3\n");
  // The header looked for in one record of 4 Mi cells, all of them empty.
  const std::string wide = write_long(dir, "wide.csv", "", ';', std::size_t{4} << 20, "");
  struct bound_case {
    std::vector<std::string> args;
    int exit_status;
  };
  for (const bound_case& c : {bound_case{{"--jobs", "1", line}, 1}, bound_case{{line}, 1},
                              bound_case{{"--csv", "--columns", "1,3", "--jobs", "1", cell}, 0},
                              bound_case{{"--csv", "--columns", "2", cell}, 1},
                              // A quote that never closes: the rest, 64 MB, passes through.
                              bound_case{{"--csv", "--columns", "1,2", open}, 1},
                              bound_case{{"--csv", "--header", "--columns", "x", wide}, 2}}) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    // The output, 64 MB for CSV, is not read back here: the measure of a
    // spawned program's peak includes its parent's.
    std::vector<std::string> args{"-c", "exec \"$0\" read \"$@\" > /dev/null", EUROX_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const run_result r = run_program("/bin/bash", args);
    EXPECT_LT(r.max_rss_kib, kBoundKib);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
  }
  // The same under a limit on the address space smaller than the line.
  const run_result limited =
      run_program("/bin/bash", {"-c", "ulimit -v 40000 && exec \"$0\" \"$@\"", EUROX_PATH, "read",
                                "--quiet", "--jobs", "1", line});
  EXPECT_EQ(limited.out, "1.5\n.\n2.5\n");
  EXPECT_EQ(limited.exit_status, 1) << limited.err;
}

}  // namespace
}  // namespace eurox_test
