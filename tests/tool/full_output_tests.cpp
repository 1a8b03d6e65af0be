// Output into a regular file that takes no more, on a full disk (ENOSPC) or
// over a limit on a file's size (ulimit -f with SIGXFSZ ignored: EFBIG),
// ends with its last whole record: the file is cut back to where the last
// record written whole ended, never below what it held before the run, and
// one line says so, with status 2. Before, the file ended inside the record
// that the failed write was cut off in.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run_eurox.hpp"

namespace eurox_test {
namespace {

constexpr std::string_view kCut = "(the file is cut back to its last whole record)\n";

std::string numbered_lines() {
  std::string lines;
  for (int line = 1; line <= 400000; ++line) {
    lines += std::to_string(line) + ",5\n";
  }
  return lines;
}

// Records with line breaks and doubled quotes in quoted cells, and one
// record longer than a read block (read in pieces, written as it comes)
// from 0.9 MB on, across where a 1 MiB file ends.
std::string quoted_records() {
  std::string csv = "Datum;Text;Betrag\n";
  for (int record = 1; csv.size() < (3u << 20); ++record) {
    const std::string number = std::to_string(record);
    switch (record % 3) {
      case 0:
        csv += "\"zwei\nZeilen\";x;" + number + ",5\n";
        break;
      case 1:
        csv += "d;\"a;\"\"b\"\"\";" + number + ",25\r\n";
        break;
      default:
        csv += "d;t;" + number + "\n";
        break;
    }
    if (csv.size() > 900000 && csv.size() < 900050) {
      csv += "d;\"" + std::string(300 << 10, 'q') + "\n\"\"\";1,5\n";
    }
  }
  return csv;
}

// Whether `part` is `whole` up to the end of one of its records: a line end
// outside quotes.
bool whole_records_of(const std::string& part, const std::string& whole) {
  return whole.starts_with(part) &&
         (part.empty() ||
          (part.back() == '\n' && std::count(part.begin(), part.end(), '"') % 2 == 0));
}

struct output_case {
  const char* what;
  std::string redirection;  // of the output into "$out"
  std::string before;       // what the file holds before the run
};

struct input_case {
  std::vector<std::string> options;
  std::string file;
};

class FullOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    inputs_ = {{{}, dir_.write("lines.txt", numbered_lines())},
               {{"--csv", "--header", "--columns", "Betrag"},
                dir_.write("records.csv", quoted_records())}};
  }

  // eurox read under the bash `script`, which gets `before` and then eurox
  // and its arguments as "$0" "$@".
  run_result run(const std::string& script, const std::vector<std::string>& before,
                 const input_case& input, const std::string& jobs) const {
    std::vector<std::string> args{"-c", script};
    args.insert(args.end(), before.begin(), before.end());
    args.insert(args.end(), {EUROX_PATH, "read", "--quiet", "--jobs", jobs});
    args.insert(args.end(), input.options.begin(), input.options.end());
    args.push_back(input.file);
    return run_program("/bin/bash", args);
  }

  // The whole output of `input`, as one job writes it.
  std::string full_output(const input_case& input) const {
    const std::string file = dir_.path() + "/full";
    const run_result full = run("exec \"$@\" > \"$0\"", {file}, input, "1");
    EXPECT_EQ(full.exit_status, 0) << full.err;
    return read_file(file);
  }

  // What the file holds after a run that failed to write all of `full`:
  // `before`, whole records of `full`, and, with standard error in the same
  // file, the message.
  void expect_cut_back(const run_result& r, const std::string& file, const output_case& output,
                       const std::string& full, const std::string& reason) const {
    ASSERT_EQ(r.exit_status, 2) << r.err;
    const std::string message =
        "eurox: cannot write the output: " + reason + " " + std::string(kCut);
    std::string held = read_file(file);
    ASSERT_TRUE(held.starts_with(output.before));
    held.erase(0, output.before.size());
    if (output.redirection.find("2>&1") != std::string::npos) {
      // The message follows on a line of its own, as much of it as the
      // file had room for.
      for (std::size_t at = held.size() - std::min(held.size(), message.size()); at < held.size();
           ++at) {
        if ((at == 0 || held[at - 1] == '\n') && message.starts_with(held.substr(at))) {
          held.resize(at);
          break;
        }
      }
    } else {
      EXPECT_EQ(r.err, message);
    }
    EXPECT_FALSE(held.empty());
    EXPECT_LT(held.size(), full.size());
    EXPECT_TRUE(whole_records_of(held, full))
        << held.size() << " bytes, ending in \""
        << held.substr(held.size() - std::min<std::size_t>(held.size(), 20)) << "\"";
  }

  scratch_dir dir_;
  std::vector<input_case> inputs_;
};

const std::vector<output_case>& output_cases() {
  static const std::vector<output_case> cases{
      {"a new file", "> \"$out\"", ""},
      {"appended to a file", ">> \"$out\"", std::string(300000, 'o') + "\n"},
      {"standard error into it too", "> \"$out\" 2>&1", ""}};
  return cases;
}

// The file may grow to 1 MiB, and the output of each input is three.
TEST_F(FullOutput, OverAFileSizeLimitEndsWithAWholeRecord) {
  for (const input_case& input : inputs_) {
    SCOPED_TRACE(input.file);
    const std::string full = full_output(input);
    for (const output_case& output : output_cases()) {
      for (const std::string jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string(output.what) + ", --jobs " + jobs);
        const std::string file = dir_.write("out", output.before);
        const run_result r =
            run("trap '' XFSZ; ulimit -f 1024; out=$0; exec \"$@\" " + output.redirection, {file},
                input, jobs);
        expect_cut_back(r, file, output, full, "File too large");
      }
    }
  }
}

// A file system of 1 MiB (tmpfs) mounted where only the run sees it, in a
// mount namespace of its own (unshare, as root of a user namespace, where
// the system allows one); what the run wrote on it is copied out before it
// goes with the run.
TEST_F(FullOutput, OnAFullDiskEndsWithAWholeRecord) {
  const std::string disk = dir_.path() + "/disk";
  const std::string copy = dir_.path() + "/copy";
  ASSERT_EQ(run_program("/bin/mkdir", {disk}).exit_status, 0);
  const std::string unshared = "unshare --user --map-root-user --mount /bin/bash -c ";
  const std::string mount = "mount -t tmpfs -o size=1m tmpfs \"$0\"";
  if (run_program("/bin/bash", {"-c", unshared + "'" + mount + "' \"$0\"", disk}).exit_status !=
      0) {
    GTEST_SKIP() << "no file system can be mounted here for a run alone (unshare --user "
                    "--mount, then a tmpfs of 1 MiB)";
  }
  const std::string on_disk = "'" + mount +
                              " || exit 99; copy=$1; shift; \"$@\" > \"$0/out\"; status=$?; "
                              "cat \"$0/out\" > \"$copy\"; exit $status'";
  const output_case output{"a new file", "> \"$out\"", ""};
  for (const input_case& input : inputs_) {
    SCOPED_TRACE(input.file);
    const std::string full = full_output(input);
    for (const std::string jobs : {"1", "4"}) {
      SCOPED_TRACE("--jobs " + jobs);
      const run_result r =
          run("disk=$0; copy=$1; shift; exec " + unshared + on_disk + " \"$disk\" \"$copy\" \"$@\"",
              {disk, copy}, input, jobs);
      ASSERT_NE(r.exit_status, 99) << r.err;
      expect_cut_back(r, copy, output, full, "No space left on device");
    }
  }
}

}  // namespace
}  // namespace eurox_test
