// A file name in a message is spelled out as a field is: a line feed, a
// carriage return, an escape code or a byte that is no UTF-8 in a name never
// reaches standard error as it is, so every message stays one line, the
// refusals left out are counted right, and the terminal is not acted on.
// Ordinary names, blanks and letters beyond ASCII, are shown as they are.
//
// POSIX only: no Windows name holds a control character, and a Windows
// command line is UTF-16.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "param_name.hpp"
#include "run_eurox.hpp"

namespace eurox_test {
namespace {

struct name_case {
  const char* name;
  std::string file;   // the file's name
  std::string shown;  // how messages show it
};

void PrintTo(const name_case& c, std::ostream* os) {
  *os << c.name;
}

class FileNameInMessages : public ::testing::TestWithParam<name_case> {
 protected:
  // A file called GetParam().file in a folder of its own under the scratch
  // directory, holding `bytes`; its name as messages show it comes back in
  // `shown`.
  std::string write(const std::string& folder, const std::string& bytes, std::string& shown) {
    std::filesystem::create_directory(dir_.path() + "/" + folder);
    shown = dir_.path() + "/" + folder + "/" + GetParam().shown;
    return dir_.write(folder + "/" + GetParam().file, bytes);
  }

  static void expect_lines_only(const run_result& r, std::size_t lines) {
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.err.begin(), r.err.end(), '\n')), lines)
        << r.err;
    EXPECT_EQ(r.err.find_first_of("\r\x1B\x9B\xFF"), std::string::npos) << r.err;
  }

  scratch_dir dir_;
};

TEST_P(FileNameInMessages, RefusalsAndTheCountOfThoseLeftOut) {
  std::string shown;
  const std::string file = write("refusals", "((1\n2,5\n((3\n", shown);
  const run_result r = run_eurox({"read", "--max-messages", "1", file});
  EXPECT_EQ(r.out, ".\n2.5\n.\n");
  EXPECT_EQ(r.err, shown +
                       ":1: 0x8001D823: misplaced '(': ((1\n"
                       "eurox: " +
                       shown +
                       ": 1 more refusal not shown (--max-messages 0 shows all)\n"
                       "eurox: 2 of 3 fields refused: 2 \xC3\x97 misplaced '('\n");
  expect_lines_only(r, 3);
  EXPECT_EQ(r.exit_status, 1);
}

TEST_P(FileNameInMessages, AFileThatCannotBeOpened) {
  const std::string missing = dir_.path() + "/" + GetParam().file;
  const run_result r = run_eurox({"read", missing});
  EXPECT_EQ(r.err,
            "eurox: " + dir_.path() + "/" + GetParam().shown + ": No such file or directory\n");
  expect_lines_only(r, 1);
  EXPECT_EQ(r.exit_status, 2);
}

TEST_P(FileNameInMessages, AnUnclosedQuoteAndAHeaderNotFound) {
  std::string quote_shown;
  const std::string quote = write("quote", "1;2\n3;\"4\n5;6\n", quote_shown);
  std::string header_shown;
  const std::string header = write("header", "a;b\n1;2\n", header_shown);
  const run_result r = run_eurox({"read", "--csv", "--columns", "2", quote});
  EXPECT_EQ(r.err, quote_shown +
                       ": quote opened on line 2 is not closed before the end of the input; "
                       "from there the input is passed through unread\n");
  expect_lines_only(r, 1);
  const run_result h = run_eurox({"read", "--csv", "--header", "--columns", "x", header});
  EXPECT_EQ(h.err, "eurox: " + header_shown +
                       ": no record among the first 2 holds every column asked for ('x'); "
                       "closest is record 1, without 'x': 'a', 'b'; the cells were split at "
                       "';', the delimiter found in the first records (--delimiter sets "
                       "another)\n");
  expect_lines_only(h, 1);
  EXPECT_EQ(h.exit_status, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameInMessages,
    ::testing::Values(name_case{"LineFeed", "a\nb.txt", "a\\nb.txt"},
                      name_case{"CarriageReturn", "a\rb.txt", "a\\rb.txt"},
                      name_case{"EscapeCode", "\x1B[31mred.txt", "<U+001B>[31mred.txt"},
                      name_case{"C1Control",
                                "a\xC2\x9B"
                                "b.txt",
                                "a<U+009B>b.txt"},
                      name_case{"NoUtf8", "a\xFF.txt", "a\\xFF.txt"},
                      name_case{"Backslash", "a\\nb.txt", "a\\\\nb.txt"},
                      name_case{"Plain", "Konto März 2024.csv", "Konto März 2024.csv"}),
    test_names::param_name);

}  // namespace
}  // namespace eurox_test
