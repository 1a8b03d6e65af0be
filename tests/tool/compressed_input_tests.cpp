// `eurox read` on gzip and zstd input: known by its magic bytes, on standard
// input and in files of any name; every member and frame read; the output
// byte for byte that of the text it holds, UTF-16 and byte order marks
// included, also where no thread can be started to decompress on; a damaged
// or cut stream refused with the compressed byte offset, after the whole
// records before it.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "param_name.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "compressed_text.hpp"
#include "run_eurox.hpp"
#include "tool_case.hpp"
#include "utf16_text.hpp"

namespace eurox_test {
namespace {

using namespace std::string_literals;

const std::string kLines = "1,5\n\xE2\x82\xAC 2.000,25\r\n(3)\n\nx\n-4,75";
const std::string kLinesRead = "1.5\n2000.25\n-3\n.\n.\n-4.75\n";
const std::string kLinesRefused =
    "<stdin>:5: 0x8000A008: text is not a number: x\n"
    "eurox: 1 of 6 fields refused: 1 \xC3\x97 \"x\" (text is not a number)\n";

const std::string kCsv =
    "\xEF\xBB\xBF"
    "Konto;DE00 1234\r\n"
    "Buchungstag;Verwendungszweck;Betrag;Saldo\r\n"
    "01.01.2024;\"Miete \"\"Mai\"\";\nzweite Zeile\";-1.234,56;10.000,00\r\n"
    "02.01.2024;Karte;\"12,50\";9.987,50\r\n";
const std::string kCsvRead =
    "\xEF\xBB\xBF"
    "Konto;DE00 1234\r\n"
    "Buchungstag;Verwendungszweck;Betrag;Saldo\r\n"
    "01.01.2024;\"Miete \"\"Mai\"\";\nzweite Zeile\";-1234.56;10000\r\n"
    "02.01.2024;Karte;12.5;9987.5\r\n";
const std::vector<std::string> kCsvArgs{"--csv", "--header", "--columns", "Betrag,Saldo"};

// `text` in gzip members (or zstd frames) cut at `cuts`, which fall inside
// records and characters.
std::string in_members(const std::string& text, const std::vector<std::size_t>& cuts, bool zstd) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    out += zstd ? in_zstd(text.substr(from, cut - from)) : in_gzip(text.substr(from, cut - from));
    from = cut;
  }
  return out + (zstd ? in_zstd(text.substr(from)) : in_gzip(text.substr(from)));
}

std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

// Standard error when kLines stop at its last record, for `why`.
std::string stopped_for(const std::string& why) {
  return "<stdin>:5: 0x8000A008: text is not a number: x\n"
         "eurox: <stdin>: " +
         why +
         "; the input is not read from this record on\n"
         "eurox: 1 of 5 fields refused: 1 \xC3\x97 \"x\" (text is not a number)\n";
}
// Standard error when the bytes at `offset` cannot be read as `kind`, for `why`.
std::string after_the_last(const std::string& kind, std::size_t offset, const std::string& why) {
  return "eurox: <stdin>: corrupt " + kind + " data at compressed byte offset " +
         std::to_string(offset) + " (" + why + "); the input is not read from this record on\n";
}
const std::string kLinesBeforeTheLast = kLinesRead.substr(0, kLinesRead.rfind('-'));

const std::string kGzipLines = in_gzip(kLines);
const std::string kZstdLines = in_zstd(kLines);

class CompressedInputTest : public ::testing::TestWithParam<tool_case> {};

TEST_P(CompressedInputTest, GivesWhatItsTextGives) {
  expect_run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Read, CompressedInputTest,
    ::testing::Values(
        tool_case{"GzipLines", {}, kGzipLines, kLinesRead, kLinesRefused, 1},
        tool_case{"ZstdLines", {}, kZstdLines, kLinesRead, kLinesRefused, 1},
        tool_case{"GzipCsv", kCsvArgs, in_gzip(kCsv, 1), kCsvRead},
        tool_case{"ZstdCsv", kCsvArgs, in_zstd(kCsv, 19), kCsvRead},
        // The cuts fall inside the mark, the euro sign, a quoted line break.
        tool_case{"GzipMembers", kCsvArgs, in_members(kCsv, {1, 2, 40, 84, 85}, false), kCsvRead},
        tool_case{"ZstdFrames", kCsvArgs, in_members(kCsv, {1, 2, 40, 84, 85}, true), kCsvRead},
        tool_case{"ZstdSkippableFrames",
                  {},
                  zstd_skippable_frame("") + in_zstd("1,5\n2") + zstd_skippable_frame("\n\0x"s) +
                      in_zstd(",5\n"),
                  "1.5\n2.5\n"},
        tool_case{"GzipMemberOfNothing", {}, in_gzip("") + in_gzip("7\n") + in_gzip(""), "7\n"},
        tool_case{"EmptyText", {}, in_zstd(""), ""},
        // The mark is looked for in the text, which is then converted.
        tool_case{"GzipUtf16",
                  {"--csv", "--delimiter", "\\t", "--columns", "2"},
                  in_gzip("\xFF\xFE" + in_utf16le("a\t1,5\r\nb\t\"2.000\"\r\n")),
                  "\xFF\xFE" + in_utf16le("a\t1.5\r\nb\t2000\r\n")},
        tool_case{"ZstdUtf16Named",
                  {"--input-encoding", "UTF-16BE"},
                  in_zstd(in_utf16be("7\n8,25\n")),
                  "7\n8.25\n"},
        // What is checked for binary bytes is the text, not the compressed bytes.
        tool_case{"BinaryText",
                  {},
                  in_gzip("1\n\x01\x02\x03\x04\x05\x06\x07\x08\n"),
                  "",
                  "eurox: <stdin>: looks like a binary file; not read (--binary reads it anyway)\n",
                  2},
        tool_case{"UnmarkedUtf16Text",
                  {},
                  in_zstd(in_utf16le("Datum;Betrag\n1;2\n")),
                  "",
                  "eurox: <stdin>: looks like UTF-16LE without a byte order mark; not read "
                  "(--input-encoding UTF-16LE reads it)\n",
                  2}),
    test_names::param_name);

// Whatever cannot be decompressed stops the input where it is found: the
// whole records before it are written (the last, "-4,75", has no end), then
// the message with the compressed byte offset.
INSTANTIATE_TEST_SUITE_P(
    Refused, CompressedInputTest,
    ::testing::Values(
        tool_case{"GzipCutShort",
                  {},
                  kGzipLines.substr(0, kGzipLines.size() - 3),
                  kLinesBeforeTheLast,
                  stopped_for("truncated gzip data: the stream ends at compressed byte offset " +
                              std::to_string(kGzipLines.size() - 3) + ", inside a member"),
                  2},
        tool_case{"ZstdCutShort",
                  {},
                  kZstdLines.substr(0, kZstdLines.size() - 1),
                  kLinesBeforeTheLast,
                  stopped_for("truncated zstd data: the stream ends at compressed byte offset " +
                              std::to_string(kZstdLines.size() - 1) + ", inside a frame"),
                  2},
        tool_case{"OnlyTheMagicBytes",
                  {},
                  "\x1F\x8B",
                  "",
                  "eurox: <stdin>: truncated gzip data: the stream ends at compressed byte offset "
                  "2, inside a member; the input is not read from this record on\n",
                  2},
        // gzip's check of the text, 8 bytes from the end.
        tool_case{"GzipCheckSumWrong",
                  {},
                  flipped(kGzipLines, kGzipLines.size() - 8),
                  kLinesBeforeTheLast,
                  stopped_for("corrupt gzip data at compressed byte offset " +
                              std::to_string(kGzipLines.size() - 4) + " (incorrect data check)"),
                  2},
        tool_case{"ZstdCheckSumWrong",
                  {},
                  flipped(kZstdLines, kZstdLines.size() - 1),
                  kLinesBeforeTheLast,
                  stopped_for("corrupt zstd data at compressed byte offset " +
                              std::to_string(kZstdLines.size() - 4) +
                              " (Restored data doesn't match checksum)"),
                  2},
        tool_case{"GzipUnknownMethod",
                  {},
                  "\x1F\x8B\x09" + kGzipLines.substr(3),
                  "",
                  "eurox: <stdin>: corrupt gzip data at compressed byte offset 4 (unknown "
                  "compression method); the input is not read from this record on\n",
                  2},
        // The decoder itself lets a frame whose last block is empty hold
        // fewer bytes than its header says.
        tool_case{
            "ZstdFrameShorterThanItsHeaderSays",
            {},
            "\x28\xB5\x2F\xFD\x20\x01\x01\x00\x00"s,
            "",
            "eurox: <stdin>: corrupt zstd data at compressed byte offset 9 (the frame holds 0 "
            "bytes, its header says 1); the input is not read from this record on\n",
            2},
        // Bytes after the last member or frame that begin no other are told
        // at the first of them, however few they are.
        tool_case{"GzipPaddedWithZeros",
                  {"--csv", "--columns", "1"},
                  in_gzip("1,5\n") + std::string(16, '\0'),
                  "1.5\n",
                  after_the_last("gzip", in_gzip("1,5\n").size(),
                                 "bytes after the last member that begin no other"),
                  2},
        tool_case{"GzipAndALineBreak",
                  {},
                  in_gzip("1,5\n") + "\n",
                  "1.5\n",
                  after_the_last("gzip", in_gzip("1,5\n").size(),
                                 "bytes after the last member that begin no other"),
                  2},
        tool_case{"GzipAndHalfAMagicNumber",
                  {},
                  in_gzip("1,5\n") + in_gzip("2,5\n") + "\x1F\x00junk"s,
                  "1.5\n2.5\n",
                  after_the_last("gzip", 2 * in_gzip("1,5\n").size(),
                                 "bytes after the last member that begin no other"),
                  2},
        tool_case{"ZstdAndALineBreak",
                  {},
                  in_zstd("1,5\n") + "\n",
                  "1.5\n",
                  after_the_last("zstd", in_zstd("1,5\n").size(), "Unknown frame descriptor"),
                  2},
        tool_case{"ZstdFollowedByGzip",
                  {},
                  in_zstd("1,5\n") + in_gzip("2,5\n"),
                  "1.5\n",
                  "(Unknown frame descriptor); the input is not read from this record on\n",
                  2,
                  true}),
    test_names::param_name);

// Limits on memory and threads bound the sanitizers' runtimes and an
// emulator too: those cases skip there.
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
constexpr const char* kSanitizerMemoryReason =
    "the sanitizers reserve terabytes of address space for their shadow memory: a limit on the "
    "address space does not apply";
constexpr const char* kEmulatorMemoryReason =
    "the tool runs inside an emulator here, and the limit bounds the emulator's own memory";
// Windows has neither limit, and no POSIX shell to set one or to pipe with.
constexpr const char* kWindowsMemoryReason =
    "it limits the tool's address space with ulimit -v in bash, a POSIX limit that no Windows "
    "program runs under";

// What the decoder holds of a zstd frame is its window: up to 128 MiB by
// default, as zstd's own command line decompresses. A frame that needs more
// stops its input at its first byte, with the option that reads it, after
// the frames before it.
const std::string kZstdFirst = in_zstd("1,5\n");
const std::string kWideFrame = in_zstd_with_window("2,5\n", 28);
// A frame of no text whose header asks for the window `descriptor` gives:
// 1 KiB << its upper five bits, and as many eighths of that more as its
// lower three say.
std::string empty_frame_asking_for(char descriptor) {
  return "\x28\xB5\x2F\xFD\x00"s + descriptor + "\x01\x00\x00"s;
}
std::string window_refusal(std::size_t offset, const std::string& what) {
  return "eurox: <stdin>: the zstd frame at compressed byte offset " + std::to_string(offset) +
         " " + what + "; the input is not read from this record on\n";
}

INSTANTIATE_TEST_SUITE_P(
    ZstdWindow, CompressedInputTest,
    ::testing::Values(
        tool_case{"Of128MiB", {}, kZstdFirst + in_zstd_with_window("2,5\n", 27), "1.5\n2.5\n"},
        tool_case{"Of256MiB",
                  {},
                  kZstdFirst + kWideFrame,
                  "1.5\n",
                  window_refusal(kZstdFirst.size(),
                                 "needs a window of 256 MiB, more than the 128 MiB allowed "
                                 "(--max-zstd-window 256M reads it)"),
                  2},
        tool_case{"Of256MiBAllowed",
                  {"--max-zstd-window", "256M"},
                  kZstdFirst + kWideFrame,
                  "1.5\n2.5\n"},
        tool_case{"Of160MiB",
                  {},
                  kZstdFirst + empty_frame_asking_for('\x8A'),
                  "1.5\n",
                  window_refusal(kZstdFirst.size(),
                                 "needs a window of 160 MiB, more than the 128 MiB allowed "
                                 "(--max-zstd-window 256M reads it)"),
                  2},
        tool_case{"Of4GiB",
                  {"--max-zstd-window", "2G"},
                  empty_frame_asking_for('\xB0'),
                  "",
                  window_refusal(0,
                                 "needs a window of 4 GiB, more than the 2 GiB allowed, and more "
                                 "than zstd decompresses with"),
                  2},
        // A frame of one segment needs a window of its size, whatever it is.
        tool_case{"OfOneSegment",
                  {"--max-zstd-window", "1K"},
                  in_zstd(std::string(2000, '\n')),
                  "",
                  window_refusal(0,
                                 "needs a window of 2000 bytes, more than the 1 KiB allowed "
                                 "(--max-zstd-window 2K reads it)"),
                  2},
        tool_case{"NoPowerOfTwo",
                  {"--max-zstd-window", "100M"},
                  kZstdFirst,
                  "",
                  "eurox: --max-zstd-window wants a power of two from 1K to 2G, such as 512M, not "
                  "\"100M\"\n",
                  2,
                  true}),
    test_names::param_name);

// The decoder cannot have the window a frame needs: out of memory, as
// anywhere in the tool, where the frame was reported as corrupt.
TEST(CompressedZstdWindow, ThatCannotBeHadIsOutOfMemory) {
#ifdef _WIN32
  GTEST_SKIP() << kWindowsMemoryReason;
#endif
  if (kSanitized || kEmulated) {
    GTEST_SKIP() << (kSanitized ? kSanitizerMemoryReason : kEmulatorMemoryReason);
  }
  const scratch_dir dir;
  const std::string file = dir.write("wide.zst", in_zstd_with_window("1,5\n", 27));
  const run_result r =
      run_program("/bin/bash",
                  {"-c", "ulimit -v 100000 && exec \"$0\" read --jobs 1 \"$1\"", EUROX_PATH, file});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "eurox: out of memory\n");
  EXPECT_EQ(r.exit_status, 2);
}

// Files are known by their first bytes, whatever their names; each is one
// input, with its own line numbers, beside plain ones and standard input.
TEST(CompressedFiles, AreReadByTheirMagicBytesBesidePlainOnes) {
  scratch_dir dir;
  const std::string gz = dir.write("umsatz.csv", in_gzip("1,5;x\n(2);y\n"));
  const std::string zst = dir.write("umsatz.gz", in_zstd("3,5;z\nw;v\n"));
  const std::string plain = dir.write("plain.zst", "4,5;u\n");
  const run_result r = run_eurox({"read", "--csv", "--columns", "1", gz, zst, plain, "-", gz},
                                 in_members("5;t\n6;s\n", {5}, false));
  EXPECT_EQ(r.out, "1.5;x\n-2;y\n3.5;z\nw;v\n4.5;u\n5;t\n6;s\n1.5;x\n-2;y\n");
  EXPECT_EQ(r.err, zst +
                       ":2: 0x8000A008: text is not a number: w\neurox: 1 of 9 fields refused: 1 "
                       "\xC3\x97 \"w\" (text is not a number)\n");
  EXPECT_EQ(r.exit_status, 1);
}

// A damaged file is reported under its name, and the files after it are read.
TEST(CompressedFiles, ADamagedFileStopsOnlyItself) {
  scratch_dir dir;
  const std::string text = "1,5\n2,5\n";
  const std::string cut = in_zstd(text).substr(0, 9);
  const std::string bad = dir.write("cut.zst", cut);
  const std::string good = dir.write("good.gz", in_gzip(text));
  const run_result r = run_eurox({"read", bad, good});
  EXPECT_EQ(r.out, "1.5\n2.5\n");
  EXPECT_EQ(r.err, "eurox: " + bad +
                       ": truncated zstd data: the stream ends at compressed byte offset 9, inside "
                       "a frame; the input is not read from this record on\n");
  EXPECT_EQ(r.exit_status, 2);
}

// Through a pipe the compressed bytes come in short reads, cutting the magic
// bytes too.
TEST(CompressedFiles, PipedInShortPieces) {
#ifdef _WIN32
  GTEST_SKIP() << "the pipe that pauses after the first three bytes is made by a POSIX shell (dd, "
                  "sleep); on Windows the decompressing source's own tests read pipes written a "
                  "byte at a time, and JobsTest.CompressedGivesWhatItsTextGives pipes compressed "
                  "files into the tool";
#endif
  scratch_dir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += std::to_string(i) + ";\"" + std::to_string(i % 97) + ",5\"\n";
  }
  const run_result plain = run_eurox({"read", "--csv", "--columns", "2"}, text);
  ASSERT_EQ(plain.exit_status, 0);
  for (const std::string& packed :
       {in_members(text, {1, 70000}, false), in_members(text, {3, 100000}, true)}) {
    const std::string file = dir.write("piped", packed);
    const run_result piped = run_program(
        "/bin/sh", {"-c",
                    "{ dd bs=1 count=3 status=none; sleep 0.2; dd bs=777 status=none; } < \"$1\" | "
                    "\"$2\" read --csv --columns 2",
                    "sh", file, EUROX_PATH});
    EXPECT_TRUE(piped.out == plain.out) << piped.out.size() << " bytes, not " << plain.out.size();
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.exit_status, 0);
  }
}

// Lines in two members or frames, every 37th refused: many blocks of the
// tool's 256 KiB.
std::string many_lines() {
  std::string text;
  for (int line = 0; line < 300000; ++line) {
    text += line % 37 == 0 ? "x\n" : std::to_string(line % 100003 * 7919 % 100003) + ",25\n";
  }
  return text;
}

// The thread that decompresses ahead cannot be had (a limit on the user's
// processes): the reading thread decompresses, with the output of a run that
// has it. The limit does not hold for root: as root, the runs are made as the
// user nobody.
TEST(CompressedWithoutAThread, UnderAThreadLimitGiveTheSameOutput) {
#ifdef _WIN32
  GTEST_SKIP() << "it limits the threads a user may start (prlimit --nproc, setpriv), a limit "
                  "of Linux's own; the decompressing source's BlockSizes cases NoThreadLeft and "
                  "NoMemoryForAThread decompress on the reading thread on Windows too";
#else
  if (kSanitized) {
    GTEST_SKIP() << "the sanitizers' runtimes start threads of their own, which the limit stops";
  }
  if (kEmulated) {
    GTEST_SKIP() << "the tool runs inside an emulator here, whose own threads the limit stops";
  }
  std::vector<std::string> as_user;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "a thread limit does not hold for root, and setpriv is missing to run as "
                      "another user";
    }
    as_user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const scratch_dir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string text = many_lines();
  const std::string plain = dir.write("lines.txt", text);
  const run_result expected = run_eurox({"read", "--jobs", "1", plain});
  ASSERT_EQ(expected.exit_status, 1);
  const std::vector<std::string> files{dir.write("lines.gz", in_members(text, {1 << 20}, false)),
                                       dir.write("lines.zst", in_members(text, {1 << 20}, true))};
  for (const std::string& file : files) {
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  }
  // Standard error names the file read.
  const auto expected_err = [&](const std::string& file) {
    std::string err = expected.err;
    for (std::size_t at = 0; (at = err.find(plain, at)) != std::string::npos; at += file.size()) {
      err.replace(at, plain.size(), file);
    }
    return err;
  };
  if (!as_user.empty()) {
    // A checkout in a folder of root's own is closed to nobody.
    std::vector<std::string> args = as_user;
    args.insert(args.end(), {EUROX_PATH, "read", "--jobs", "1", plain});
    const run_result r = run_program(args.front(), {args.begin() + 1, args.end()});
    if (r.out != expected.out) {
      GTEST_SKIP() << "the built tool cannot be run by another user (nobody) here, to run it "
                      "under a thread limit (a folder above it or its module is closed): "
                   << r.err.substr(0, 200);
    }
  }
  // One process for the user: no thread at all. With the default jobs the
  // workers cannot start either, which is said once.
  const std::string no_workers =
      "eurox: no thread could be started to read on (Resource temporarily unavailable): "
      "reading on this one\n";
  for (const std::string& file : files) {
    for (const bool one_job : {true, false}) {
      SCOPED_TRACE(file + (one_job ? " --jobs 1" : ""));
      std::vector<std::string> args = as_user;
      args.insert(args.end(), {"/usr/bin/prlimit", "--nproc=1", EUROX_PATH, "read", file});
      if (one_job) {
        args.insert(args.end(), {"--jobs", "1"});
      }
      run_result r = run_program(args.front(), {args.begin() + 1, args.end()});
      EXPECT_TRUE(r.out == expected.out) << r.out.size() << " bytes, not " << expected.out.size();
      if (!one_job) {
        // Said after the input's output and messages, where the output's
        // order puts what other threads have to say.
        const std::size_t at = r.err.find(no_workers);
        ASSERT_NE(at, std::string::npos) << r.err.substr(0, 500);
        r.err.erase(at, no_workers.size());
      }
      EXPECT_EQ(r.err, expected_err(file));
      EXPECT_EQ(r.exit_status, expected.exit_status);
    }
  }
#endif
}

// Under a limit on the address space the thread's stack may not fit: each
// run gives the whole output, or ends out of memory after whole lines.
TEST(CompressedWithoutAThread, UnderAMemoryLimitGiveTheOutputOrOutOfMemory) {
#ifdef _WIN32
  GTEST_SKIP() << kWindowsMemoryReason;
#endif
  if (kSanitized || kEmulated) {
    GTEST_SKIP() << (kSanitized ? kSanitizerMemoryReason : kEmulatorMemoryReason);
  }
  const scratch_dir dir;
  const std::string text = many_lines();
  const run_result expected = run_eurox({"read", "--quiet", "--jobs", "1", "-"}, text);
  ASSERT_EQ(expected.exit_status, 1);
  for (const bool zstd : {false, true}) {
    const std::string file = dir.write("lines", in_members(text, {1 << 20}, zstd));
    for (const int limit : {8000, 12000, 16000, 24000}) {
      for (const bool one_job : {true, false}) {
        SCOPED_TRACE(std::string(zstd ? "zstd" : "gzip") + ", ulimit -v " + std::to_string(limit) +
                     (one_job ? ", --jobs 1" : ""));
        // The file on standard input, as the expected run read the text.
        std::vector<std::string> args{"-c",
                                      "ulimit -v \"$0\" && input=\"$1\" && shift && exec \"$@\" < "
                                      "\"$input\"",
                                      std::to_string(limit),
                                      file,
                                      EUROX_PATH,
                                      "read",
                                      "--quiet"};
        if (one_job) {
          args.insert(args.end(), {"--jobs", "1"});
        }
        const run_result r = run_program("/bin/bash", args);
        ASSERT_EQ(r.signal, 0) << r.err;
        if (r.exit_status == 2) {
          // Out of memory, or, when the space runs out as the module is
          // mapped, the loader's own word for it.
          EXPECT_TRUE(r.err.ends_with("eurox: out of memory\n") ||
                      r.err.find("cannot be loaded as a shared object") != std::string::npos)
              << r.err.substr(r.err.size() - std::min<std::size_t>(r.err.size(), 300));
          EXPECT_TRUE(expected.out.starts_with(r.out) && (r.out.empty() || r.out.back() == '\n'))
              << r.out.size() << " bytes out";
          continue;
        }
        EXPECT_TRUE(r.out == expected.out) << r.out.size() << " bytes, not " << expected.out.size();
        EXPECT_EQ(r.exit_status, expected.exit_status) << r.err.substr(0, 300);
      }
    }
  }
}

TEST(CompressedFiles, AreNamedInTheHelp) {
  const run_result r = run_eurox({"read", "--help"});
  EXPECT_NE(r.out.find("gzip and zstd input"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace eurox_test
