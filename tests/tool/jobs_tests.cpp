// `eurox read --jobs N`: chunks of lines read on N threads give standard
// output, standard error and the exit status byte for byte as one thread
// does, whatever the chunk boundaries cut through. Run in a thread-sanitizer
// build, these runs are what shows a race in the parallel path.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#if EUROX_DECOMPRESSION
#include "compressed_text.hpp"
#endif
#include "run_eurox.hpp"
#include "utf16_text.hpp"

namespace eurox_test {
namespace {

using namespace std::string_literals;

// Runs of this many lines are many chunks of the tool's 256 KiB.
constexpr int kManyLines = 400000;

struct expected_run {
  std::string input;
  std::string out;
  std::string err;
  int lenient = 0;  // read, but no plain European number
  // Refusals by reason, in the order first met: misplaced '(', invalid
  // UTF-8, a lone '-'.
  int misplaced = 0;
  int invalid = 0;
  int sign_only = 0;
};

// Numbers with refusals, conversion failures, CRLF and empty lines sprinkled
// in at strides that fall on chunk boundaries somewhere; the expected output
// and messages are built beside the input. `name` is the label in messages.
expected_run mixed_lines(int lines, const std::string& name) {
  expected_run run;
  for (int line = 1; line <= lines; ++line) {
    const std::string number = std::to_string(line);
    const std::string where = name + ":" + number + ": ";
    if (line % 997 == 0) {
      run.input += "((" + number + "\n";
      run.out += ".\n";
      run.err += where + "0x8001D823: misplaced '(': ((" + number + "\n";
      ++run.misplaced;
    } else if (line % 1231 == 0) {
      run.input += "\xFF" + number + "\n";
      run.out += ".\n";
      run.err += where +
                 "0x8000A005: source text invalid in its encoding, UTF-8 to WINDOWS-1252: "
                 "\\xFF" +
                 number + " (the input is not UTF-8; try --input-encoding WINDOWS-1252)\n";
      ++run.invalid;
    } else if (line % 5003 == 0) {
      run.input += "-\n";
      run.out += ".\n";
      run.err += where + "0x8001D828: sign without digits: -\n";
      ++run.sign_only;
    } else if (line % 7 == 0) {
      run.input += "\r\n";
      run.out += ".\n";
    } else if (line % 3 == 0) {
      run.input += "\xE2\x82\xAC" + number + ",25\r\n";  // the euro sign in UTF-8
      run.out += number + ".25\n";
    } else {
      run.input += "(" + number + ".000,5)\n";
      run.out += "-" + number + "000.5\n";
      run.lenient += number.size() > 3 ? 1 : 0;  // "1000.000" is no grouping in threes
    }
  }
  return run;
}

std::string grouped(long long number) {
  std::string count = std::to_string(number);
  for (std::size_t at = count.size(); at > 3; at -= 3) {
    count.insert(at - 3, 1, ',');
  }
  return count;
}

// The run's last line: "eurox: R of N fields refused: " and the reasons,
// most common first (so many lines give more misplaced '(' than invalid
// UTF-8, and more of those than lone '-').
std::string refused_summary(const expected_run& run, int lines) {
  const std::string times = " \xC3\x97 ";
  return "eurox: " + grouped(std::count(run.err.begin(), run.err.end(), '\n')) + " of " +
         grouped(lines) + " fields refused: " + grouped(run.misplaced) + times + "misplaced '(', " +
         grouped(run.invalid) + times + "source text invalid in its encoding, " +
         grouped(run.sign_only) + times + "\"-\" (sign without digits)\n";
}

run_result read_with_jobs(unsigned jobs, std::vector<std::string> args,
                          std::string_view input = {}) {
  args.insert(args.begin(), {"read", "--jobs", std::to_string(jobs)});
  return run_eurox(args, input);
}

void expect_same_run(const run_result& got, const run_result& one_thread) {
  // Whole outputs of megabytes: a size and a yes or no say more than a diff.
  EXPECT_TRUE(got.out == one_thread.out)
      << "standard output differs: " << got.out.size() << " bytes, not " << one_thread.out.size();
  EXPECT_TRUE(got.err == one_thread.err) << "standard error differs: " << got.err.size()
                                         << " bytes, not " << one_thread.err.size() << "\n"
                                         << got.err.substr(0, 2000);
  EXPECT_EQ(got.exit_status, one_thread.exit_status);
}

class JobsTest : public ::testing::TestWithParam<unsigned> {
 protected:
  scratch_dir dir_;
};

// The module's own reading, every message shown: what a run gave before the
// tool had readings of its own.
TEST_P(JobsTest, LargeFileGivesWhatOneThreadGives) {
  const expected_run expected = mixed_lines(kManyLines, dir_.path() + "/mixed.txt");
  const std::string file = dir_.write("mixed.txt", expected.input);
  const std::vector<std::string> args{"--lenient", "--max-messages", "0", file};
  const run_result one_thread = read_with_jobs(1, args);
  ASSERT_TRUE(one_thread.out == expected.out) << "one thread already differs";
  ASSERT_EQ(one_thread.err,
            expected.err + "eurox: warning: " + std::to_string(expected.lenient).insert(3, ",") +
                " fields were read although no plain European number (such as "
                "\"-5.00\", \"9,90-\", \"31.12.2024\"); without --lenient they are checked\n" +
                refused_summary(expected, kManyLines));
  ASSERT_EQ(one_thread.exit_status, 1);
  expect_same_run(read_with_jobs(GetParam(), args), one_thread);
}

// The checked reading refuses the "(1000.000,5)" of the mixed lines; every
// input shows its first --max-messages refusals and counts the rest, which
// the chunks read on other threads must not change.
TEST_P(JobsTest, MessagesLeftOutAndReasonsAreTheSame) {
  const std::string first = dir_.write("first.txt", mixed_lines(kManyLines / 2, "first").input);
  const std::string last = dir_.write("last.txt", mixed_lines(kManyLines / 4, "last").input);
  for (const std::string& most : {"20"s, "1"s, "7000"s}) {
    SCOPED_TRACE(most);
    const std::vector<std::string> args{"--max-messages", most, first, last};
    const run_result one_thread = read_with_jobs(1, args);
    ASSERT_EQ(one_thread.exit_status, 1);
    ASSERT_NE(one_thread.err.find("more refusals not shown (--max-messages 0 shows all)\n"),
              std::string::npos)
        << one_thread.err.substr(0, 2000);
    if (most != "1") {
      ASSERT_NE(one_thread.err.find(":1000: (1000.000,5): a '.' after more than three digits is "
                                    "no group mark; --lenient reads -1000000.5\n"),
                std::string::npos)
          << one_thread.err.substr(0, 2000);
    }
    expect_same_run(read_with_jobs(GetParam(), args), one_thread);
  }
}

TEST_P(JobsTest, RawOutputGivesWhatOneThreadGives) {
  const std::string file = dir_.write("mixed.txt", mixed_lines(kManyLines / 4, "x").input);
  expect_same_run(read_with_jobs(GetParam(), {"--raw", file}), read_with_jobs(1, {"--raw", file}));
}

// Line numbers start again in every input; a missing file in between is
// reported in its place.
TEST_P(JobsTest, SeveralInputsKeepTheirOrderAndLineNumbers) {
  const std::string first = dir_.write("first.txt", mixed_lines(kManyLines / 2, "first").input);
  const std::string missing = dir_.path() + "/missing.txt";
  const std::string last = dir_.write("last.txt", mixed_lines(kManyLines / 3, "last").input);
  const std::string input = mixed_lines(kManyLines / 4, "<stdin>").input;
  const std::vector<std::string> args{first, missing, "-", last};
  const run_result one_thread = read_with_jobs(1, args, input);
  ASSERT_EQ(one_thread.exit_status, 2);
  expect_same_run(read_with_jobs(GetParam(), args, input), one_thread);
}

// A line far longer than a chunk is one chunk of its own.
TEST_P(JobsTest, LinesLongerThanAChunk) {
  std::string input = mixed_lines(kManyLines / 8, "x").input;
  input += std::string(3 << 20, '7') + "\n" + "1,5\n" + std::string(1 << 20, '(') + "\n";
  input += mixed_lines(kManyLines / 8, "x").input + "2,5";  // no line end at the very end
  const std::string file = dir_.write("long.txt", input);
  const run_result one_thread = read_with_jobs(1, {file});
  ASSERT_NE(one_thread.err.find("misplaced '('"), std::string::npos);
  expect_same_run(read_with_jobs(GetParam(), {file}), one_thread);
}

// Through a pipe the reads are short and come as the writer writes them.
TEST_P(JobsTest, PipedStandardInput) {
  const std::string file = dir_.write("mixed.txt", mixed_lines(kManyLines / 2, "x").input);
  const auto piped = [&](unsigned jobs) {
    return run_eurox_piped({"read", "--jobs", std::to_string(jobs)}, file);
  };
  const run_result one_thread = piped(1);
  ASSERT_EQ(one_thread.exit_status, 1);
  ASSERT_FALSE(one_thread.err.empty());
  expect_same_run(piped(GetParam()), one_thread);
}

// A terminal or a file given both streams sees each chunk's output and then
// its messages, as after each read on one thread.
TEST_P(JobsTest, BothStreamsInOneFile) {
  const std::string file = dir_.write("mixed.txt", mixed_lines(kManyLines / 2, "x").input);
  const auto merged = [&](unsigned jobs) {
    return run_eurox_errors_with_output({"read", "--jobs", std::to_string(jobs), file});
  };
  const run_result one_thread = merged(1);
  ASSERT_EQ(one_thread.exit_status, 1);
  ASSERT_NE(one_thread.out.find("misplaced '('"), std::string::npos);
  expect_same_run(merged(GetParam()), one_thread);
}

// The count of refusals left out follows the whole output, also when the last
// block's output is too small to have been written on its own.
TEST_P(JobsTest, LeftOutCountFollowsTheOutputInOneFile) {
  std::string lines;
  for (int i = 0; i < 65636; ++i) {  // 100 lines past one read block
    lines += "((1\n";
  }
  const std::string file = dir_.write("refused.txt", lines);
  for (const unsigned jobs : {1U, GetParam()}) {
    SCOPED_TRACE(jobs);
    const run_result r = run_eurox_errors_with_output(
        {"read", "--jobs", std::to_string(jobs), "--max-messages", "1", file});
    const std::size_t count = r.out.find("65,635 more refusals not shown");
    ASSERT_NE(count, std::string::npos);
    EXPECT_EQ(r.out.find(".\n", count), std::string::npos) << "output after the count";
  }
}

TEST_P(JobsTest, SmallInputs) {
  for (const std::string& input : {""s, "\n"s, "5"s, "1,5\n((2\n3"s, "\r\n\r\n"s, "\0\n-\n7\n"s}) {
    SCOPED_TRACE(input);
    expect_same_run(read_with_jobs(GetParam(), {}, input), read_with_jobs(1, {}, input));
  }
}

// The output fails at once; what was read before is still reported the same way.
TEST_P(JobsTest, OutputThatCannotBeWritten) {
  const std::string file = dir_.write("mixed.txt", mixed_lines(kManyLines / 4, "x").input);
  const auto to_full_device = [&](unsigned jobs) {
    return run_eurox_unwritable_output({"read", "--jobs", std::to_string(jobs), file});
  };
  const run_result one_thread = to_full_device(1);
  ASSERT_EQ(one_thread.exit_status, 2);
  ASSERT_NE(one_thread.err.find("cannot write the output"), std::string::npos) << one_thread.err;
  expect_same_run(to_full_device(GetParam()), one_thread);
}

// CSV records of every awkward shape, many read blocks' worth: a byte order
// mark, quoted cells with line breaks, CRLF and doubled quotes, quoted and
// refused amounts, blank lines, a quoted cell longer than a block, and a last
// record without a line end. Blocks end wherever these fall.
std::string awkward_csv(int records) {
  std::string csv =
      "\xEF\xBB\xBF"
      "Datum;Text;Betrag\r\n";
  for (int record = 1; record <= records; ++record) {
    const std::string number = std::to_string(record);
    switch (record % 9) {
      case 0:
        csv += "\"zwei\nZeilen\";x;" + number + ",5\n";
        break;
      case 1:
        csv += "d;\"sagt \"\"ja\"\"\";((" + number + "\r\n";
        break;
      case 2:
        csv += "d;x;\"" + number + ".000,25\"\r\n";
        break;
      case 3:
        csv += "\"a;b\"\"\r\n\";\"\";-\n";
        break;
      case 4:
        csv += "\n";
        break;
      case 5:
        csv += "d;a\"b;(" + number + ")\n";
        break;
      case 6:
        csv += "\"x\"y\nz\";;\xFF" + number + "\n";
        break;
      default:
        csv += "d;Text " + number + ";" + number + ",99\n";
        break;
    }
    if (record == records / 2) {
      csv += "\"" + std::string(300 << 10, 'q') + "\n\r\n\"\"\";y;1,5\n";
    }
  }
  return csv + "z;y;7,5";
}

// The same CSV with account lines above the header, as bank exports have them.
std::string with_account_lines(const std::string& csv) {
  return "\xEF\xBB\xBF"
         "Konto;DE00 1234\r\nSaldo;1.000,00\n\n" +
         csv.substr(3);
}

TEST_P(JobsTest, CsvGivesWhatOneThreadGives) {
  const std::string csv = awkward_csv(kManyLines / 4);
  const std::string file = dir_.write("cells.csv", csv);
  const std::string account = dir_.write("account.csv", with_account_lines(csv));
  for (const std::vector<std::string>& columns :
       {std::vector<std::string>{"--columns", "3", file},
        std::vector<std::string>{"--header", "--columns", "Betrag,Text", file},
        std::vector<std::string>{"--raw", "--columns", "1,3", file},
        std::vector<std::string>{"--header", "--columns", "betrag", "--columns", "Datum",
                                 "--output-decimals", "2", "--missing", "NA", account},
        std::vector<std::string>{"--header", "--strict", "--columns", "Betrag", account}}) {
    std::vector<std::string> args{"--csv"};
    args.insert(args.end(), columns.begin(), columns.end());
    SCOPED_TRACE(args[2]);
    const run_result one_thread = read_with_jobs(1, args);
    ASSERT_EQ(one_thread.exit_status, 1);
    ASSERT_NE(one_thread.err.find(" fields refused: "), std::string::npos);
    expect_same_run(read_with_jobs(GetParam(), args), one_thread);
  }
}

// Standard input through a pipe comes in short reads that cut CSV records
// anywhere.
// The header search then sees the records in runs of any length.
TEST_P(JobsTest, PipedCsv) {
  const std::string csv = awkward_csv(kManyLines / 8);
  const std::string file = dir_.write("cells.csv", csv);
  const std::string account = dir_.write("account.csv", with_account_lines(csv));
  for (const auto& run :
       {std::pair{file, std::vector<std::string>{"--columns", "3"}},
        std::pair{account, std::vector<std::string>{"--header", "--columns", "Betrag"}}}) {
    SCOPED_TRACE(run.second.back());
    const auto piped = [&](unsigned jobs) {
      std::vector<std::string> args{"read", "--csv"};
      args.insert(args.end(), run.second.begin(), run.second.end());
      args.insert(args.end(), {"--jobs", std::to_string(jobs)});
      return run_eurox_piped(args, run.first);
    };
    const run_result one_thread = piped(1);
    ASSERT_EQ(one_thread.exit_status, 1);
    expect_same_run(piped(GetParam()), one_thread);
  }
}

// A bank export of the shapes that need a whole record: short and long
// records under a seven-name header, a sign column after the amounts (with
// amounts signed themselves, empty signs, cases and blanks), quoted cells
// with the delimiter and line breaks, refused amounts, blank lines, a quoted
// cell longer than a block, and account lines above the header. With ','
// the amounts are quoted, as such files have them.
std::string shaped_csv(int records, char delimiter) {
  const std::string d(1, delimiter);
  const auto amount = [&](const std::string& text) {
    return delimiter == ',' || text.size() % 3 == 0 ? "\"" + text + "\"" : text;
  };
  std::string csv = "Konto" + d + "DE00 1234\r\nSaldo" + d + amount("1.000,00") + "\n\n";
  csv += "Buchungstag" + d + "Text" + d + "Betrag" + d + "Geb\xC3\xBChr" + d + "Saldo" + d +
         "Soll/Haben" + d + "Info\r\n";
  for (int record = 1; record <= records; ++record) {
    const std::string n = std::to_string(record);
    const std::string sign = record % 11 == 0  ? ""
                             : record % 5 == 0 ? " s "
                             : record % 2      ? "S"
                                               : "H";
    const std::string text = record % 7 == 0 ? "\"Miete" + d + " Monat\n" + n + "\"" : "Text " + n;
    const std::string betrag = record % 31 == 0   ? "x" + n
                               : record % 17 == 0 ? "-" + n + ",50"
                                                  : n + ",25";
    if (record % 13 == 0) {
      csv += n + d + amount(betrag) + d + amount("1,00") + d + amount(n + ".000,00") + d + sign +
             d + "i\n";
    } else if (record % 29 == 0) {
      csv += n + d + text + d + amount(betrag) + d + amount("1,00") + d + "2" + d + sign + d + "i" +
             d + "extra\n";
    } else {
      csv += n + d + text + d + amount(betrag) + d + amount("1,00") + d + amount(n + ".000,00") +
             d + sign + d + "i" + (record % 3 == 0 ? d + d : "") + "\r\n";
    }
    if (record % 19 == 0) {
      csv += "\n";
    }
    if (record == records / 2) {
      csv += "1" + d + "\"" + std::string(300 << 10, 'q') + "\n\"" + d + amount("1,5") + d + "0" +
             d + "0" + d + "S" + d + "i\n";
    }
  }
  return csv + "z" + d + "y" + d + amount("7,5") + d + "0" + d + "0" + d + "S" + d + "i";
}

// The delimiter is found in each input (no --delimiter), the header and the
// sign column are found, ragged records kept: all as on one thread.
TEST_P(JobsTest, CsvShapesGiveWhatOneThreadGives) {
  for (const char delimiter : {';', ',', '\t'}) {
    const std::string file = dir_.write("shapes.csv", shaped_csv(kManyLines / 8, delimiter));
    for (const std::vector<std::string>& columns :
         {std::vector<std::string>{"--header", "--columns", "3-5", "--sign-column", "Soll/Haben=S"},
          std::vector<std::string>{"--header", "--columns", "Saldo,Betrag", "--sign-column", "6=s",
                                   "--output-decimals", "2"},
          std::vector<std::string>{"--columns", "3-", "--missing", "NA"},
          std::vector<std::string>{"--columns", "3,5", "--sign-column", "6=S,H"}}) {
      std::vector<std::string> args{"--csv", "--quiet"};
      args.insert(args.end(), columns.begin(), columns.end());
      args.push_back(file);
      SCOPED_TRACE(std::string(1, delimiter) + " " + columns[2]);
      const run_result one_thread = read_with_jobs(1, args);
      ASSERT_EQ(one_thread.exit_status, 1) << one_thread.err.substr(0, 500);
      if (columns.front() == "--header") {
        ASSERT_NE(one_thread.err.find("not read: record has 6 cells, the header 7"),
                  std::string::npos)
            << one_thread.err.substr(0, 500);
        ASSERT_NE(one_thread.err.find("not read: the amount has a sign of its own"),
                  std::string::npos);
      }
      expect_same_run(read_with_jobs(GetParam(), args), one_thread);
    }
  }
}

// Through a pipe the delimiter is found in the same first bytes, however
// short the reads.
TEST_P(JobsTest, PipedCsvShapes) {
  for (const char delimiter : {',', '\t'}) {
    const std::string file = dir_.write("shapes.csv", shaped_csv(kManyLines / 16, delimiter));
    const auto piped = [&](unsigned jobs) {
      return run_eurox_piped({"read", "--csv", "--header", "--columns", "3-5", "--sign-column",
                              "Soll/Haben=S", "--jobs", std::to_string(jobs)},
                             file);
    };
    const run_result one_thread = piped(1);
    ASSERT_EQ(one_thread.exit_status, 1) << one_thread.err.substr(0, 500);
    expect_same_run(piped(GetParam()), one_thread);
  }
}

TEST_P(JobsTest, SmallCsvInputs) {
  for (const std::string& input : {""s, "\n"s, "5"s, "\"1\n2\";3\r\n4;\"5"s,
                                   "\xEF\xBB\xBF"
                                   "1,5;2\r\n"s,
                                   "a;\"b\"c\nd;e"s, "a,b\n1,\"2,5\"\n3"s, "a\tb;\n1\t2;"s}) {
    SCOPED_TRACE(input);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--csv", "--columns", "1,2"},
          std::vector<std::string>{"--csv", "--header", "--columns", "2-", "--sign-column",
                                   "1=a"}}) {
      expect_same_run(read_with_jobs(GetParam(), args, input), read_with_jobs(1, args, input));
    }
  }
}

// A text for UTF-16: the byte that is no UTF-8 in the mixed lines and the
// awkward records becomes a character beyond U+FFFF, a surrogate pair there.
std::string for_utf16(std::string text) {
  for (std::size_t at = text.find('\xFF'); at != std::string::npos; at = text.find('\xFF', at)) {
    text.replace(at, 1, "\xF0\x9F\x98\x80");
  }
  return text;
}

// UTF-16 input gives what its text gives in UTF-8, on any number of threads:
// the same messages and status, the same line output, the same CSV output in
// UTF-16. Its mark, surrogate pairs and quoted line breaks fall across the
// blocks it is converted in and the chunks it is read in.
TEST_P(JobsTest, Utf16GivesWhatItsUtf8Gives) {
  const std::string csv = for_utf16(awkward_csv(kManyLines / 4));
  const std::string lines = for_utf16(mixed_lines(kManyLines / 2, "x").input);
  for (const auto& [text, args] :
       {std::pair{csv, std::vector<std::string>{"--csv", "--header", "--columns", "Betrag,Text"}},
        std::pair{csv, std::vector<std::string>{"--csv", "--columns", "3"}},
        std::pair{"\xEF\xBB\xBF" + lines, std::vector<std::string>{}}}) {
    SCOPED_TRACE(args.size());
    run_result expected = read_with_jobs(1, args, text);
    ASSERT_EQ(expected.exit_status, 1);
    if (!args.empty()) {
      expected.out = in_utf16le(expected.out);
    }
    const std::string utf16 = in_utf16le(text);  // the mark first: U+FEFF
    const run_result one_thread = read_with_jobs(1, args, utf16);
    expect_same_run(one_thread, expected);
    expect_same_run(read_with_jobs(GetParam(), args, utf16), one_thread);
    const std::string file = dir_.write("unicode.txt", utf16);
    std::vector<std::string> from_file = args;
    from_file.push_back(file);
    expect_same_run(read_with_jobs(GetParam(), from_file), read_with_jobs(1, from_file));
    // Written into the pipe in pieces of an odd length, the input comes in
    // reads that cut its units.
    std::vector<std::string> piped_args{"read", "--jobs", std::to_string(GetParam())};
    piped_args.insert(piped_args.end(), args.begin(), args.end());
    expect_same_run(run_eurox_piped(piped_args, file, 999), one_thread);
  }
}

// A surrogate without its pair far into the input: the records before it are
// written, then the refusal, on any number of threads.
TEST_P(JobsTest, InvalidUtf16FarIntoTheInput) {
  const std::string valid_utf16 = in_utf16le(for_utf16(awkward_csv(kManyLines / 4)));
  std::string utf16 = valid_utf16;
  // After a line feed, so that no pair is cut.
  std::size_t at = utf16.size() * 3 / 4 & ~std::size_t{1};
  while (utf16.compare(at, 2, "\n\0"s) != 0) {
    at += 2;
  }
  utf16.insert(at + 2, "\x00\xDC"s);
  const std::vector<std::string> args{"--csv", "--columns", "3"};
  const run_result one_thread = read_with_jobs(1, args, utf16);
  ASSERT_EQ(one_thread.exit_status, 2);
  ASSERT_NE(one_thread.err.find("invalid UTF-16LE at byte offset " + std::to_string(at + 2) +
                                ": a surrogate 0xDC00 without its pair"),
            std::string::npos)
      << one_thread.err.substr(one_thread.err.size() - 500);
  // Nothing altered: what is written is what the valid input gives, up to a
  // record before the surrogate.
  const run_result valid = read_with_jobs(1, args, valid_utf16);
  EXPECT_TRUE(valid.out.starts_with(one_thread.out));
  EXPECT_GT(one_thread.out.size(), valid.out.size() / 2);
  expect_same_run(read_with_jobs(GetParam(), args, utf16), one_thread);
}

#if EUROX_DECOMPRESSION
// Compressed input gives what its text gives, on any number of threads,
// from a file and through a pipe: gzip in several members and zstd in
// several frames, cut inside records, so that members, decompressed blocks
// and chunks end anywhere.
TEST_P(JobsTest, CompressedGivesWhatItsTextGives) {
  const std::string csv = awkward_csv(kManyLines / 4);
  const std::string lines = mixed_lines(kManyLines / 2, "x").input;
  for (const auto& [text, args] :
       {std::pair{csv, std::vector<std::string>{"--csv", "--header", "--columns", "Betrag,Text"}},
        std::pair{lines, std::vector<std::string>{}}}) {
    SCOPED_TRACE(args.size());
    const run_result plain = read_with_jobs(1, args, text);
    ASSERT_EQ(plain.exit_status, 1);
    const std::size_t third = text.size() / 3;
    for (const std::string& packed :
         {in_gzip(text.substr(0, third), 1) + in_gzip(text.substr(third)),
          in_zstd(text.substr(0, 2 * third + 1)) + in_zstd(text.substr(2 * third + 1), 9)}) {
      SCOPED_TRACE(packed.substr(0, 2) == "\x1F\x8B" ? "gzip" : "zstd");
      expect_same_run(read_with_jobs(1, args, packed), plain);
      const std::string file = dir_.write("packed", packed);
      std::vector<std::string> from_file = args;
      from_file.push_back(file);
      const run_result one_thread = read_with_jobs(1, from_file);
      expect_same_run(read_with_jobs(GetParam(), from_file), one_thread);
      std::string joined;
      for (const std::string& arg : args) {
        joined += " " + arg;
      }
      const run_result piped = run_program(
          "/bin/sh", {"-c", "dd bs=999 status=none < \"$1\" | \"$2\" read --jobs \"$3\"" + joined,
                      "sh", file, EUROX_PATH, std::to_string(GetParam())});
      expect_same_run(piped, plain);
    }
  }
}

// A compressed stream cut far into it: the records before the cut are
// written, then the refusal, on any number of threads.
TEST_P(JobsTest, CompressedCutShortFarIntoTheInput) {
  const std::string csv = awkward_csv(kManyLines / 4);
  const std::vector<std::string> args{"--csv", "--columns", "3"};
  const run_result whole = read_with_jobs(1, args, csv);
  const std::string packed = in_gzip(csv);
  const std::string cut = packed.substr(0, packed.size() * 3 / 4);
  const run_result one_thread = read_with_jobs(1, args, cut);
  ASSERT_EQ(one_thread.exit_status, 2);
  ASSERT_NE(
      one_thread.err.find(
          "\neurox: <stdin>: truncated gzip data: the stream ends at compressed byte offset " +
          std::to_string(cut.size()) +
          ", inside a member; the input is not read from this record on\n"),
      std::string::npos)
      << one_thread.err.substr(one_thread.err.size() - 500);
  EXPECT_TRUE(whole.out.starts_with(one_thread.out));
  EXPECT_GT(one_thread.out.size(), whole.out.size() / 2);
  expect_same_run(read_with_jobs(GetParam(), args, cut), one_thread);
}
#endif  // EUROX_DECOMPRESSION

std::string jobs_name(const ::testing::TestParamInfo<unsigned>& param) {
  return std::to_string(param.param) + "Jobs";
}

INSTANTIATE_TEST_SUITE_P(Threads, JobsTest, ::testing::Values(2u, 3u, 8u), jobs_name);

// Workers read through hosts of their own, each a private copy of the module.
// More jobs than hosts are capped, and copies that cannot be made (no file can
// be written) leave the workers on the shared host; either is said once, and
// the output is the same.
TEST(JobsHosts, SharedOrOwnTheOutputIsTheSame) {
  const scratch_dir dir;
  const std::string file = dir.write("mixed.txt", mixed_lines(kManyLines / 2, "x").input);
  const std::string csv = dir.write("cells.csv", awkward_csv(kManyLines / 8));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{file}, std::vector<std::string>{"--csv", "--columns", "3", csv}}) {
    SCOPED_TRACE(args[0]);
    const run_result one_thread = read_with_jobs(1, args);
    run_result capped = read_with_jobs(24, args);
    const std::string cap_note =
        "eurox: --jobs 24: reading on 15 threads, the most that each have a host of their own\n";
    ASSERT_TRUE(capped.err.starts_with(cap_note)) << capped.err.substr(0, 500);
    capped.err.erase(0, cap_note.size());
    expect_same_run(capped, one_thread);

    std::vector<std::string> with_jobs{"read", "--jobs", "6"};
    with_jobs.insert(with_jobs.end(), args.begin(), args.end());
    run_result shared = run_eurox_without_module_copies(with_jobs);
    // Said once, after the input's output and refusals, where the output's
    // order puts what a worker has to say.
    const std::string shared_note = "eurox: a worker reads through the shared host, more slowly: ";
    const std::size_t at = shared.err.find(shared_note);
    ASSERT_NE(at, std::string::npos) << shared.err.substr(0, 500);
    EXPECT_EQ(shared.err.find(shared_note, at + 1), std::string::npos);
    shared.err.erase(at, shared.err.find('\n', at) + 1 - at);
    expect_same_run(shared, one_thread);
  }
}

// Inputs refused as a whole (binary, a header not found) among inputs that
// are read: the command's thread opens and closes conversions for them while
// workers load their module copies, which the thread sanitizer watches here.
TEST(JobsRefusedInputs, GiveWhatOneThreadGives) {
  const scratch_dir dir;
  const std::string lines = dir.write("lines.txt", mixed_lines(kManyLines / 8, "x").input);
  const std::string binary = dir.write("binary.bin", "1,5\n" + std::string(64, '\0'));
  const std::string no_header = dir.write("no-header.csv", "Datum;Summe\n1;2\n");
  const std::string latin1 = dir.write(
      "latin1.csv", "Geb\xFChr;Betrag\n" + [] {
        std::string records;
        for (int record = 0; record < kManyLines / 8; ++record) {
          records += "M\xFCnchen;" + std::to_string(record) + ",5\n";
        }
        return records;
      }());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{binary, lines, binary, lines},
        std::vector<std::string>{"--csv", "--header", "--columns", "Betrag", "--input-encoding",
                                 "WINDOWS-1252", no_header, latin1, binary, no_header, latin1}}) {
    SCOPED_TRACE(args[0]);
    for (int run = 0; run < 3; ++run) {
      const run_result one_thread = read_with_jobs(1, args);
      ASSERT_EQ(one_thread.exit_status, 2);
      expect_same_run(read_with_jobs(2, args), one_thread);
    }
  }
}

// Threads that cannot be had: the workers that start read everything, which
// is said once, and with none the command's thread reads; the output is the
// same. A thread limit (RLIMIT_NPROC) does not hold for root: as root, the
// run is made as the user nobody.
TEST(JobsThreads, FewerWhenThreadsCannotBeHad) {
#if defined(MORVANEL_SANITIZED)
  GTEST_SKIP() << "the sanitizers' runtimes start threads of their own, which the limit stops";
#elif defined(_WIN32)
  GTEST_SKIP() << "it limits the threads a user may start (prlimit --nproc, setpriv), a limit "
                  "of Linux's own";
#else
#if defined(EUROX_UNDER_EMULATOR)
  GTEST_SKIP() << "the tool runs inside an emulator here, whose own threads the limit stops";
#endif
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
  const std::string file = dir.write("mixed.txt", mixed_lines(kManyLines / 2, "x").input);
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  const run_result one_thread = read_with_jobs(1, {file});
  ASSERT_EQ(one_thread.exit_status, 1);
  if (!as_user.empty()) {
    // A checkout in a folder of root's own (mktemp -d) is closed to nobody:
    // run as below, without a limit, it must read as root does.
    std::vector<std::string> args = as_user;
    args.insert(args.end(), {"prlimit", EUROX_PATH, "read", "--jobs", "1", file});
    const run_result r = run_program(args.front(), {args.begin() + 1, args.end()});
    if (r.exit_status != one_thread.exit_status || r.out != one_thread.out) {
      GTEST_SKIP() << "the built tool cannot be run by another user (nobody) here, to run it "
                      "under a thread limit (a folder above it or its module is closed): "
                   << r.err.substr(0, 200);
    }
  }
  // One process or thread for the user: none to start. Four, as nobody (who
  // runs nothing else): the thread that writes, and two workers.
  const std::vector<int> limits = geteuid() == 0 ? std::vector<int>{1, 4} : std::vector<int>{1};
  for (const int limit : limits) {
    SCOPED_TRACE("--nproc=" + std::to_string(limit));
    std::vector<std::string> args = as_user;
    args.insert(args.end(), {"prlimit", "--nproc=" + std::to_string(limit), EUROX_PATH, "read",
                             "--jobs", "6", file});
    run_result r = run_program(args.front(), {args.begin() + 1, args.end()});
    const std::size_t note = r.err.find(limit == 1 ? "eurox: no thread could be started to read "
                                                     "on (Resource temporarily unavailable): "
                                                     "reading on this one\n"
                                                   : "eurox: reading on 2 threads of the 6 asked "
                                                     "for: no more could be started (Resource "
                                                     "temporarily unavailable)\n");
    ASSERT_NE(note, std::string::npos) << r.err.substr(0, 500);
    r.err.erase(note, r.err.find('\n', note) + 1 - note);
    EXPECT_EQ(r.err.find("could be started"), std::string::npos) << "said more than once";
    expect_same_run(r, one_thread);
  }
#endif
}

TEST(JobsOption, IsNamedInTheHelp) {
  // The benchmark script looks for it there.
  const run_result r = run_eurox({"read", "--help"});
  EXPECT_NE(r.out.find("--jobs"), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_status, 0);
}

TEST(JobsOption, WantsAtLeastOneThread) {
  for (const std::string& jobs : {"0"s, "-2"s, "many"s}) {
    SCOPED_TRACE(jobs);
    const run_result r = run_eurox({"read", "--jobs", jobs}, "5\n");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--jobs"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_status, 2);
  }
}

}  // namespace
}  // namespace eurox_test
