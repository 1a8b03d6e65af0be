// `eurox read` end to end: the built binary, the real module, the simulated host.
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <string>
#include <vector>

#include "run_eurox.hpp"
#include "tool_case.hpp"

namespace eurox_test {
namespace {

using namespace std::string_literals;

// Holds no state. The tables that name this class give their rows by position: name, options,
// input and output, then where needed the messages, the exit status, and a last true where the
// message text is only a part of what is written. The table's prefix is part of the test's name,
// so a case name has to be unique only within its table.
class ReadTest : public ::testing::TestWithParam<tool_case> {};

// One body for the rows of each table, so a new case of options and standard input needs a row and
// no code. Cases that need named files, a pipe or more than one run are tests of their own further
// down.
TEST_P(ReadTest, GivesTheExpectedOutputMessagesAndStatus) {
  expect_run(GetParam());
}

// Values and one line per input line, whatever the line looks like.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadTest,
    ::testing::Values(
        tool_case{"ReadmeExample", {}, "€1.234,56\n(99,95)\n12,5%\n", "1234.56\n-99.95\n12.5\n"},
        tool_case{"NegativeZeroAndLargeValues",
                  {},
                  "(0)\n-0\n100.000.000,00\n0,000001\n",
                  "-0\n-0\n100000000\n0.000001\n"},
        tool_case{"EmptyLinesAndLastLineWithoutLineEnd", {}, "\n\n5\n\n7", ".\n.\n5\n.\n7\n"},
        tool_case{"CrlfEndsALine", {}, "1,5\r\n\r\n2\r\n", "1.5\n.\n2\n"},
        tool_case{"LoneCrIsPartOfTheField",
                  {},
                  "1\r5\n",
                  ".\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 1\\r5\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 text is not a number\n",
                  1},
        // Were NUL a terminator, the first field would be empty and read as missing.
        tool_case{"NulBytesArePartOfTheField",
                  {"--binary"},
                  "\0\n5\0\n"s,
                  ".\n.\n",
                  "<stdin>:1: 0x8000A008: text is not a number: \\0\n"
                  "<stdin>:2: 0x8000A008: text is not a number: 5\\0\n"
                  "eurox: 2 of 2 fields refused: 1 \xC3\x97 \"\\0\" (text is not a number), 1 "
                  "\xC3\x97 text is not a number\n",
                  1},
        tool_case{"EmptyInputGivesNothing", {}, "", ""},
        tool_case{"RefusedFieldIsADotAndTheRunGoesOn",
                  {},
                  "1\n12(3\n-\n2\n",
                  "1\n.\n.\n2\n",
                  "<stdin>:2: 0x8001D823: misplaced '(': 12(3\n"
                  "<stdin>:3: 0x8001D828: sign without digits: -\n"
                  "eurox: 2 of 4 fields refused: 1 \xC3\x97 misplaced '(', 1 \xC3\x97 \"-\" (sign "
                  "without digits)\n",
                  1}),
    test_names::param_name);

// The input is UTF-8 unless said otherwise and is converted into the host's encoding.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ReadTest,
    ::testing::Values(
        tool_case{"Windows1252Host", {"--encoding", "WINDOWS-1252"}, "€1.234,56\n", "1234.56\n"},
        tool_case{"Iso885915Host", {"--encoding", "iso-8859-15"}, "€1.234,56\n", "1234.56\n"},
        tool_case{"Latin1HostHasNoEuroSign",
                  {"--encoding", "ISO-8859-1"},
                  "€5\n7\n",
                  ".\n7\n",
                  "<stdin>:1: 0x8000A004: character not representable in the destination "
                  "encoding, UTF-8 to ISO-8859-1: €5 (the host's encoding ISO-8859-1 lacks a "
                  "character of the field; see --encoding)\n"
                  "eurox: 1 of 2 fields refused: 1 \xC3\x97 character not representable in the "
                  "destination encoding\n",
                  1},
        // Three bytes in UTF-8: the module takes 'E' for the euro sign.
        tool_case{"Utf8HostTakesE",
                  {"--encoding", "UTF-8"},
                  "E1.234,56\n€5\n",
                  "1234.56\n.\n",
                  "<stdin>:2: 0x8000A008: text is not a number: €5\n"
                  "eurox: 1 of 2 fields refused: 1 \xC3\x97 text is not a number\n",
                  1},
        tool_case{"SameEncodingPassesBytesThrough",
                  {"--encoding", "ISO-8859-15", "--input-encoding", "ISO-8859-15"},
                  "\xA4"
                  "1.234,56\n",
                  "1234.56\n"},
        tool_case{"Latin9InputIntoWindows1252Host",
                  {"--input-encoding", "ISO-8859-15"},
                  "\xA4"
                  "5\n",
                  "5\n"},
        tool_case{"InvalidUtf8IsAnErrorForThatLineOnly",
                  {"--input-encoding", "UTF-8"},
                  "\xFF"
                  "12\n3\n",
                  ".\n3\n",
                  "<stdin>:1: 0x8000A005: source text invalid in its encoding, UTF-8 to "
                  "WINDOWS-1252: \\xFF12 (the input is not UTF-8; try --input-encoding "
                  "WINDOWS-1252)\n"
                  "eurox: 1 of 2 fields refused: 1 \xC3\x97 source text invalid in its encoding\n",
                  1},
        tool_case{"IncompleteUtf8AtTheLineEnd",
                  {"--input-encoding", "UTF-8"},
                  "5\xE2\x82\n",
                  ".\n",
                  "<stdin>:1: 0x8000A005: source text invalid in its encoding, UTF-8 to "
                  "WINDOWS-1252: 5\\xE2\\x82 (the input is not UTF-8; try --input-encoding "
                  "WINDOWS-1252)\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 source text invalid in its encoding\n",
                  1},
        tool_case{"UnknownHostEncoding",
                  {"--encoding", "KLINGON"},
                  "5\n",
                  "",
                  "eurox: --encoding: unknown encoding \"KLINGON\" (known: ISO-8859-1 (",
                  2,
                  true},
        tool_case{"UnknownInputEncodingListsTheKnownOnes",
                  {"--input-encoding", "FOO"},
                  "5\n",
                  "",
                  "eurox: --input-encoding: unknown encoding \"FOO\" (known: ",
                  2,
                  true},
        // Both options take the same names and aliases, in any case.
        tool_case{"AliasesForBothOptions",
                  {"--encoding", "latin9", "--input-encoding", "LATIN-9"},
                  "\xA4"
                  "5\n",
                  "5\n"},
        tool_case{"Latin1AliasForTheHostEncoding",
                  {"--encoding", "latin1"},
                  "7\n€5\n",
                  "7\n.\n",
                  "<stdin>:2: 0x8000A004: character not representable in the destination "
                  "encoding, UTF-8 to ISO-8859-1: €5 (the host's encoding ISO-8859-1 lacks a "
                  "character of the field; see --encoding)\n"
                  "eurox: 1 of 2 fields refused: 1 \xC3\x97 character not representable in the "
                  "destination encoding\n",
                  1},
        tool_case{"Cp1252AliasForTheInput",
                  {"--input-encoding", "cp1252"},
                  "\x80"
                  "5\n",
                  "5\n"},
        tool_case{"Utf8AliasPassesUtf8Through",
                  {"--encoding", "utf8", "--input-encoding", "Utf-8"},
                  "E1,5\n",
                  "1.5\n"},
        tool_case{"InputThatIsNotSplitAtLineFeedBytes",
                  {"--input-encoding", "IBM1047"},
                  "5\n",
                  "",
                  "eurox: --input-encoding: IBM1047 is not read: lines and cells are split",
                  2,
                  true}),
    test_names::param_name);

// Host options reach the module before it resolves the euro sign.
INSTANTIATE_TEST_SUITE_P(
    HostOptions, ReadTest,
    ::testing::Values(
        // U+00A4 is the byte A4 in the host's encoding, the euro sign 0x80 no more.
        tool_case{"DebugEuroOverride",
                  {"--option", "DEBUG=EURO=A4"},
                  "¤5\n€5\n",
                  "5\n.\n",
                  "<stdin>:2: 0x8000A008: text is not a number: €5\n"
                  "eurox: 1 of 2 fields refused: 1 \xC3\x97 text is not a number\n",
                  1},
        tool_case{"DebugLowerCase", {"--option", "DEBUG=euro=a4"}, "¤5\n", "5\n"},
        tool_case{
            "DebugWithoutEuroKey", {"--option", "DEBUG=TRACE", "--option", "X=1"}, "€5\n", "5\n"},
        tool_case{"OptionWithoutValue",
                  {"--option", "DEBUG"},
                  "5\n",
                  "",
                  "eurox: --option wants NAME=VALUE, not DEBUG\n"
                  "Try 'eurox read --help' for more information.\n",
                  2}),
    test_names::param_name);

// Eight digits more than the 32 bytes the reader reads, hence the "40 bytes" in the messages. Cut
// to 32 it still is a number, 1.2345678901234567e+31, so a silent cut would show up as a value and
// not as an error.
const std::string kFortyDigits = "1234567890123456789012345678901234567890";
// Exactly the most the reader reads, so one more counted byte tips it over: a leading blank makes
// 33 and is refused, a leading euro sign is not counted and the field is read. Has to stay below
// kFortyDigits, since constants of one file are initialised in the order they are written.
const std::string kThirtyTwoDigits = kFortyDigits.substr(0, 32);

// What the tool puts in the reader call record.
INSTANTIATE_TEST_SUITE_P(
    RecordFields, ReadTest,
    ::testing::Values(
        tool_case{"WidthCutsTheField", {"--width", "3"}, "12345\n", "123\n"},
        // The width counts from the byte after the euro sign.
        tool_case{"WidthAfterTheEuroSign", {"--width", "5"}, "€1.234.567,8\n", "1234\n"},
        tool_case{"WidthZeroReadsNothing", {"--width", "0"}, "5\n", ".\n"},
        tool_case{"DecimalsScaleDigitsWithoutPoint",
                  {"--decimals", "2"},
                  "12345\n1,5\n",
                  "123.45\n1.5\n"},
        // Read from its first 32 bytes, the field would pass for another number.
        tool_case{
            "LongFieldIsRefused",
            {},
            kFortyDigits + "\n5\n",
            ".\n5\n",
            "<stdin>:1: 0x80002028: width above the reader's maximum, 40 bytes, the reader "
            "reads at most 32 (--cut-long-fields hands it over as the host does): " +
                kFortyDigits +
                "\neurox: 1 of 2 fields refused: 1 \xC3\x97 width above the reader's maximum\n",
            1},
        // The reader's 32 bytes begin after a leading euro sign, blanks before it
        // included; leading blanks without one count.
        tool_case{"EuroSignIsNotCounted",
                  {},
                  "€" + kThirtyTwoDigits + "\n   €" + kThirtyTwoDigits + "\n",
                  "1.2345678901234567e+31\n1.2345678901234567e+31\n"},
        tool_case{
            "LeadingBlanksAreCounted",
            {},
            " " + kThirtyTwoDigits + "\n",
            ".\n",
            "<stdin>:1: 0x80002028: width above the reader's maximum, 33 bytes, the reader "
            "reads at most 32 (--cut-long-fields hands it over as the host does):  " +
                kThirtyTwoDigits +
                "\neurox: 1 of 1 field refused: 1 \xC3\x97 width above the reader's maximum\n",
            1},
        tool_case{"CutLongFieldsReadsTheFirstThirtyTwoBytes",
                  {"--cut-long-fields"},
                  kFortyDigits + "\n",
                  "1.2345678901234567e+31\n"},
        // An empty field stays the missing value.
        tool_case{"EmptyFieldIsMissing", {}, "\n   \n", ".\n.\n"},
        tool_case{"CheckLimitsWidth",
                  {"--check-limits"},
                  "5\n" + kFortyDigits + "\n\n",
                  "5\n.\n.\n",
                  "<stdin>:2: 0x80002028: width above the reader's maximum: " + kFortyDigits +
                      "\n<stdin>:3: 0x80002027: width below the reader's minimum: \n"
                      "eurox: 2 of 3 fields refused: 1 \xC3\x97 width above the reader's maximum, "
                      "1 \xC3\x97 width below the reader's minimum\n",
                  1},
        tool_case{"CheckLimitsDecimalsAbove",
                  {"--check-limits", "--decimals", "32"},
                  "5\n",
                  ".\n",
                  "<stdin>:1: 0x8000202A: decimals above the reader's maximum: 5\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 decimals above the reader's maximum\n",
                  1},
        tool_case{"CheckLimitsDecimalsBelow",
                  {"--check-limits", "--decimals", "-1"},
                  "5\n",
                  ".\n",
                  "<stdin>:1: 0x80002029: decimals below zero: 5\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 decimals below zero\n",
                  1},
        tool_case{"CheckLimitsAtTheLimits",
                  {"--check-limits", "--width", "32", "--decimals", "31"},
                  "5\n",
                  "5e-31\n"},
        tool_case{"CheckLimitsNegativeWidth",
                  {"--check-limits", "--width=-1"},
                  "5\n",
                  ".\n",
                  "<stdin>:1: 0x80002027: width below the reader's minimum: 5\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 width below the reader's minimum\n",
                  1},
        // The host never hands a reader a negative width unchecked.
        tool_case{"NegativeWidthWithoutCheck",
                  {"--width", "-1"},
                  "5\n",
                  "",
                  "eurox: --width below 0 needs --check-limits, which refuses it\n"
                  "Try 'eurox read --help' for more information.\n",
                  2}),
    test_names::param_name);

// --raw: status, the 8 bytes at the result (set to 0 before the call), result_info (0 before).
INSTANTIATE_TEST_SUITE_P(
    Raw, ReadTest,
    ::testing::Values(
        tool_case{"ReadValues",
                  {"--raw"},
                  "1,5\n(0)\n\n",
                  "0x00000000 0x3FF8000000000000 8\n"
                  "0x00000000 0x8000000000000000 8\n"
                  // nothing left to read: missing value, the host's reader not called
                  "0x00000000 0xFFFFD10000000000 0\n"},
        tool_case{"Refusals",
                  {"--raw"},
                  "-\nabc\n",
                  "0x8001D828 0xFFFFD10000000000 0\n"
                  "0x8000A008 0xFFFFD10000000000 8\n",
                  "<stdin>:1: 0x8001D828: sign without digits: -\n"
                  "<stdin>:2: 0x8000A008: text is not a number: abc\n"
                  "eurox: 2 of 2 fields refused: 1 \xC3\x97 \"-\" (sign without digits), 1 "
                  "\xC3\x97 \"abc\" (text is not a number)\n",
                  1},
        // A limit refusal comes before the value is written.
        tool_case{"LimitRefusalLeavesTheValue",
                  {"--raw", "--check-limits", "--width", "0"},
                  "5\n",
                  "0x80002027 0x0000000000000000 0\n",
                  "<stdin>:1: 0x80002027: width below the reader's minimum: 5\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 width below the reader's minimum\n",
                  1},
        // The over-long field too gets its triple, with the status the
        // reader itself would give it.
        tool_case{
            "LongField",
            {"--raw"},
            kFortyDigits + "\n",
            "0x80002028 0x0000000000000000 0\n",
            "<stdin>:1: 0x80002028: width above the reader's maximum, 40 "
            "bytes, the reader reads at most 32 (--cut-long-fields hands it "
            "over as the host does): " +
                kFortyDigits +
                "\neurox: 1 of 1 field refused: 1 \xC3\x97 width above the reader's maximum\n",
            1},
        tool_case{"ConversionFailure",
                  {"--raw", "--encoding", "ISO-8859-1"},
                  "€\n",
                  "0x8000A004 0x0000000000000000 0\n",
                  "<stdin>:1: 0x8000A004: character not representable in the destination "
                  "encoding, UTF-8 to ISO-8859-1: € (the host's encoding ISO-8859-1 "
                  "lacks a character of the field; see --encoding)\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 \"\xE2\x82\xAC\" (character not "
                  "representable in the destination encoding)\n",
                  1}),
    test_names::param_name);

// How an input starts: a byte order mark, or bytes that are no text.
INSTANTIATE_TEST_SUITE_P(
    InputStart, ReadTest,
    ::testing::Values(
        tool_case{"Utf8MarkGivesNoOutput",
                  {},
                  "\xEF\xBB\xBF"
                  "1,5\n2\n",
                  "1.5\n2\n"},
        tool_case{"Utf8MarkPassesThroughInCsv",
                  {"--csv", "--columns", "1"},
                  "\xEF\xBB\xBF"
                  "1,5;2\n",
                  "\xEF\xBB\xBF"
                  "1.5;2\n"},
        tool_case{"Utf32MarkIsRefused",
                  {},
                  "\xFF\xFE\0\0"
                  "1\0\0\0\n\0\0\0"s,
                  "",
                  "eurox: <stdin>: starts with a UTF-32LE byte order mark, and UTF-32 input is not "
                  "read: convert it first (iconv -f UTF-32 -t UTF-8), or name the input's real "
                  "encoding with --input-encoding\n",
                  2},
        tool_case{"BinaryInputIsRefused",
                  {},
                  "ab\0cd\n"s,
                  "",
                  "eurox: <stdin>: looks like a binary file; not read (--binary reads it anyway)\n",
                  2},
        // The check looks at the first 4 KiB, not at the first line only.
        tool_case{"BinaryAfterTheFirstLineIsRefused",
                  {},
                  "1,5\n" + std::string(100, '\0'),
                  "",
                  "eurox: <stdin>: looks like a binary file; not read (--binary reads it anyway)\n",
                  2}),
    test_names::param_name);

// The first 4 KiB decide, however they arrive: a pipe that delivers a line,
// pauses, and then delivers NUL bytes gives what the file gives.
TEST(InputStart, IsCheckedWhateverTheReadsDeliver) {
#ifdef _WIN32
  // Leaves the test at once, so on Windows the rest is compiled but not run.
  GTEST_SKIP() << "the pipe that pauses between its writes is made by a POSIX shell (printf, "
                  "sleep, head)";
#endif
  // Writes "1,5" and its line end, waits, then sends 100 NUL bytes. The pause makes a first read
  // of just four bytes likely, and a check of that read alone would find nothing wrong. The tool's
  // path is passed as the script's $0, so blanks in it need no further quoting.
  const run_result r = run_program(
      "/bin/sh",
      {"-c", "(printf '1,5\\n'; sleep 0.3; head -c 100 /dev/zero) | \"$0\" read", EUROX_PATH});
  // Not even the value of the first line may come out, although that line arrived complete before
  // the pause: the check has to be done before anything is written.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "eurox: <stdin>: looks like a binary file; not read (--binary reads it anyway)\n");
  // The shell gives a pipeline the status of its last command, so this 2 is the tool's own.
  EXPECT_EQ(r.exit_status, 2);
}

// A line longer than a read block is one field, held by its first bytes and
// its length: refused as too long, or read from its first bytes where the
// reader is handed long fields.
TEST(LongLines, AreReadByTheirFirstBytes) {
  // Declared first and so destroyed last, after both runs have read the file in it.
  const scratch_dir dir;
  // 1 MiB, four times the 256 KiB of a read block, so a line with these blanks cannot fit into one
  // block.
  const std::string blanks(1 << 20, ' ');
  // Two long lines, one ended by CR LF and one by the end of the file, with short lines before and
  // between them. The short ones show that the reading finds the right place again after a long
  // line.
  const std::string file = dir.write("long.txt", "1,5\n12,5" + blanks + "\r\n2,5\n-3" + blanks);
  const run_result refused = run_eurox({"read", file});
  // The two long lines each give one "." and not one for each block they cover.
  EXPECT_EQ(refused.out, "1.5\n.\n2.5\n.\n");
  // The length is the 4 bytes of "12,5" and the 1,048,576 blanks. The carriage return belongs to
  // the line's end and is not counted.
  EXPECT_NE(refused.err.find(file + ":2: 0x80002028: width above the reader's maximum, 1048580 "
                                    "bytes, the reader reads at most 32"),
            std::string::npos)
      << refused.err;
  // The message shows the start of the field and its length, not a mebibyte of blanks.
  EXPECT_NE(refused.err.find(" ... (1048580 bytes)"), std::string::npos) << refused.err;
  // The last line is still number 4, so the long second line was counted once.
  EXPECT_NE(refused.err.find(file + ":4: "), std::string::npos) << refused.err;
  // Status 1 stands for refused fields in an input that was read. Inputs that could not be read
  // and wrong options give 2 in this file's tests.
  EXPECT_EQ(refused.exit_status, 1);
  const run_result cut = run_eurox({"read", "--cut-long-fields", file});
  EXPECT_EQ(cut.out, "1.5\n12.5\n2.5\n-3\n");
  // Reading by the first bytes is what the option asks for, so it gives no message.
  EXPECT_EQ(cut.err, "");
  EXPECT_EQ(cut.exit_status, 0);
}

// A last record without its line end that fills whole read blocks (256 KiB)
// is read as any other last record, whether it came in one piece or more:
// a line, a CSV record, and a quote that is not closed.
TEST(LongLines, LastOneThatFillsWholeBlocksIsKept) {
  // The cases below are built around this size. With another block size in the tool they would
  // still run, but their records would no longer end on a block's edge.
  constexpr std::size_t kBlock = 256 * 1024;
  const scratch_dir dir;
  // The output is compared whole and the messages only in part. An empty err_part is found in any
  // text, so such a case says nothing about the messages.
  struct block_case {
    std::vector<std::string> options;
    std::string input;
    std::string out;
    std::string err_part;
    int exit_status;
  };
  // With no line end behind it, this record is still open when the second block is full and the
  // input ends.
  const std::string two_blocks(2 * kBlock, 'x');
  // Four bytes short of a block, because "2,5;" stands in front of it: the last CSV record is 256
  // KiB to the byte.
  const std::string one_block_after(kBlock - 4, 'x');
  // In line mode the last record is refused for its width and its "." gets a line end, though the
  // input had none. In CSV mode the last record is written back without one. The unclosed quote
  // and the x's after it also make one block; they come out as they went in, and the status is 1
  // all the same.
  const std::vector<block_case> cases{
      {{}, "1,5\n" + std::string(kBlock, 'x'), "1.5\n.\n", ":2: 0x80002028: width above", 1},
      {{}, "1,5\n" + two_blocks, "1.5\n.\n", ":2: 0x80002028: width above", 1},
      {{"--csv", "--delimiter", ";", "--columns", "1"},
       "1,5\n2,5;" + one_block_after,
       "1.5\n2.5;" + one_block_after,
       "",
       0},
      {{"--csv", "--delimiter", ";", "--columns", "1"},
       "1,5\n\"" + std::string(kBlock - 1, 'x'),
       "1.5\n\"" + std::string(kBlock - 1, 'x'),
       ": quote opened on line 2 is not closed before the end of the input",
       1},
  };
  for (const block_case& c : cases) {
    const std::string file = dir.write("blocks.txt", c.input);
    // Each case runs with one job and with three, and has to give the same bytes, messages and
    // status both times.
    for (const char* jobs : {"1", "3"}) {
      // The inputs are too long to print, so a failure names the case by its size and its number
      // of jobs.
      SCOPED_TRACE(std::to_string(c.input.size()) + " bytes, --jobs " + jobs);
      // The case's options go in before the file, which stays the last argument.
      std::vector<std::string> args{"read", "--jobs", jobs};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(file);
      const run_result r = run_eurox(args);
      // Compared as a bool, since EXPECT_EQ would print both texts on a failure, up to 256 KiB
      // each. The two sizes are enough to see whether a block was lost.
      EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes, not " << c.out.size();
      EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
      EXPECT_EQ(r.exit_status, c.exit_status);
    }
  }
}

// --output-decimals and --missing; '.' stays the line mode's missing text.
INSTANTIATE_TEST_SUITE_P(
    OutputForm, ReadTest,
    ::testing::Values(tool_case{"ExactDecimalsRoundTheDouble",
                                {"--output-decimals", "2"},
                                "1,5\n408\n1,005\n-0\n",
                                "1.50\n408.00\n1.00\n-0.00\n"},
                      tool_case{"NoDecimals", {"--output-decimals", "0"}, "2,5\n3,5\n", "2\n4\n"},
                      tool_case{"MissingTextForMissingAndRefused",
                                {"--missing", "NA"},
                                "\n-\n",
                                "NA\nNA\n",
                                "<stdin>:2: 0x8001D828: sign without digits: -\neurox: 1 of 2 "
                                "fields refused: 1 \xC3\x97 \"-\" (sign without digits)\n",
                                1},
                      tool_case{
                          "RawIgnoresTheForm",
                          {"--raw", "--output-decimals", "2", "--missing", "NA"},
                          "1,5\n\n",
                          "0x00000000 0x3FF8000000000000 8\n0x00000000 0xFFFFD10000000000 0\n"}),
    test_names::param_name);

// What stands for no value and what was refused: --na, --refused.
INSTANTIATE_TEST_SUITE_P(
    MissingAndRefused, ReadTest,
    ::testing::Values(
        tool_case{"RefusedTextForRefusedLines",
                  {"--refused", "R", "--missing", "M"},
                  "\n-\n5\n370.00\n",
                  "M\nR\n5\nR\n",
                  "<stdin>:2: 0x8001D828: sign without digits: -\n",
                  1,
                  true},
        // Compared with the blanks around them taken off, on both sides.
        tool_case{"PlaceholdersAreMissingValues",
                  {"--na", "-", "--na", " n/a", "--na", "\xE2\x80\xA6", "--na", "."},
                  "-\n n/a  \n\xE2\x80\xA6\n.\n5\n",
                  ".\n.\n.\n.\n5\n"},
        tool_case{"PlaceholderIsTheWholeField",
                  {"--na", "-", "--missing", "M"},
                  "- 5\n--\n",
                  "-5\nM\n",
                  "<stdin>:2: 0x8001D828: sign without digits: --\n",
                  1,
                  true},
        tool_case{"PlaceholderInTheInputsEncoding",
                  {"--input-encoding", "ISO-8859-1", "--na", "\xC2\xA7"},
                  "\xA7\n",
                  ".\n"},
        tool_case{"PlaceholderInStrictReading", {"--strict", "--na", "x"}, "x\n", ".\n"},
        tool_case{"BlankPlaceholder",
                  {"--na", "  "},
                  "5\n",
                  "",
                  "eurox: --na wants a text other than blanks: an empty field is a missing value "
                  "already\nTry 'eurox read --help' for more information.\n",
                  2},
        tool_case{"PlaceholdersExcludeRaw",
                  {"--raw", "--na", "-"},
                  "5\n",
                  "",
                  "eurox: --raw excludes --na\nTry 'eurox read --help' for more information.\n",
                  2},
        tool_case{"LineBreakInTheMissingText",
                  {"--missing", "a\nb"},
                  "5\n",
                  "",
                  "eurox: --missing: a line break would split the output's one line per field (in "
                  "CSV mode the text is quoted)\nTry 'eurox read --help' for more information.\n",
                  2},
        tool_case{"CarriageReturnInTheRefusedText",
                  {"--refused", "\r"},
                  "5\n",
                  "",
                  "eurox: --refused: a line break would split",
                  2,
                  true},
        tool_case{"LenientAndStrictExcludeEachOther",
                  {"--lenient", "--strict"},
                  "5\n",
                  "",
                  "excludes",
                  2,
                  true}),
    test_names::param_name);

// A statistics column of placeholders: the first refusals, the number left
// out, and the summary that names the placeholders.
std::string placeholder_column(int rows) {
  std::string lines;
  // Counts from 1, so that the row is also the line number the messages give.
  for (int row = 1; row <= rows; ++row) {
    // The remainder by three picks the line: 1 gives "-", 2 a number, 0 a ".". Six rows are "-",
    // "2,5", ".", "-", "5,5", ".", so two lines of every three are refused.
    lines += row % 3 == 0 ? "." : row % 3 == 1 ? "-" : std::to_string(row) + ",5";
    lines += "\n";
  }
  return lines;
}

// The output for placeholder_column with the same number of rows. Both have to use the same
// remainder: row 5 is "5,5" there and "5.5" here, and the placeholders of both kinds become ".".
std::string placeholder_column_read(int rows) {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    out += row % 3 == 2 ? std::to_string(row) + ".5\n" : ".\n";
  }
  return out;
}

// The messages for the first refusals of that column. The second argument counts messages and not
// rows: 20 of them reach up to row 30, as ten numbers lie between.
std::string placeholder_messages(int rows, int shown) {
  std::string messages;
  // Ends when enough messages are made. A count of 0 gives none here, unlike --max-messages 0,
  // which shows all; the case for that option therefore passes 40, the number of refusals in 60
  // rows.
  for (int row = 1; row <= rows && shown > 0; ++row) {
    // A number's row has no message, so it is passed over without using up the count.
    if (row % 3 == 2) {
      continue;
    }
    // The two placeholders are reported differently: "-" with a status and its meaning, "."
    // without a status but with a pointer to --lenient.
    messages += "<stdin>:" + std::to_string(row) +
                (row % 3 == 0 ? ": .: no digits to read; --lenient reads the missing value\n"
                              : ": 0x8001D828: sign without digits: -\n");
    --shown;
  }
  return messages;
}

// For 60 rows, 20 of each placeholder. The text is the same whether 20 messages were shown or all
// 40, because the summary counts every refusal. With equal counts, "-" is named first, as it is in
// the column.
const std::string kPlaceholderSummary =
    "eurox: 40 of 60 fields refused: 20 \xC3\x97 \"-\" (sign without digits), 20 \xC3\x97 \".\" "
    "(no digits to read); --na=- --na=. would read these placeholders as missing values\n";

// The limit cuts the messages, not the counts. With six rows and one message, 4 refusals are
// found, 1 is shown and 3 are reported as left out, and the summary still says 4 of 6. In the last
// row both placeholders are named with --na, so the same column gives its values without a
// message.
INSTANTIATE_TEST_SUITE_P(
    MessageCount, ReadTest,
    ::testing::Values(
        tool_case{"TwentyMessagesByDefault",
                  {},
                  placeholder_column(60),
                  placeholder_column_read(60),
                  placeholder_messages(60, 20) +
                      "eurox: <stdin>: 20 more refusals not shown (--max-messages 0 shows all)\n" +
                      kPlaceholderSummary,
                  1},
        tool_case{
            "OneMessage",
            {"--max-messages", "1"},
            placeholder_column(6),
            ".\n2.5\n.\n.\n5.5\n.\n",
            "<stdin>:1: 0x8001D828: sign without digits: -\n"
            "eurox: <stdin>: 3 more refusals not shown (--max-messages 0 shows all)\n"
            "eurox: 4 of 6 fields refused: 2 \xC3\x97 \"-\" (sign without digits), 2 \xC3\x97 "
            "\".\" (no digits to read); --na=- --na=. would read these placeholders as "
            "missing values\n",
            1},
        tool_case{"AllMessages",
                  {"--max-messages", "0"},
                  placeholder_column(60),
                  placeholder_column_read(60),
                  placeholder_messages(60, 40) + kPlaceholderSummary,
                  1},
        tool_case{"PlaceholdersNamedReadTheColumn",
                  {"--na", "-", "--na", ".", "--output-decimals", "1"},
                  placeholder_column(6),
                  ".\n2.5\n.\n.\n5.5\n.\n"}),
    test_names::param_name);

// A string can be filled with one repeated character but not with two, so a lambda called on the
// spot builds the text and the constant can stay const. The input it belongs to has 1203 empty
// lines and one "-", which all give "."; 1204 is large enough for a thousands separator in the
// summary.
const std::string kDotLines1204 = [] {
  std::string lines;
  for (int i = 0; i < 1204; ++i) {
    lines += ".\n";
  }
  return lines;
}();

// 4 KiB of lines "1": a start that is UTF-8.
const std::string kOnes2048 = [] {
  std::string lines;
  // Two bytes a line make 4096, exactly the start that is looked at, so the byte 0x80 placed after
  // them is the first one beyond it. With fewer lines that byte would fall into the start. The
  // text serves as input and as expected output alike, since "1" reads as "1".
  for (int i = 0; i < 2048; ++i) {
    lines += "1\n";
  }
  return lines;
}();

// The count fits the input of its test: "-5.00" comes out as -500 and "9,90-" as 9.9, while
// "1.234,56" is a plain number and is not counted. The fields were read, so this is a warning and
// not a refusal.
const std::string kLenientWarning =
    "eurox: warning: 2 fields were read although no plain European number (such as \"-5.00\", "
    "\"9,90-\", \"31.12.2024\"); without --lenient they are checked\n";

// What a person reads on standard error.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReadTest,
    ::testing::Values(
        tool_case{"InvisibleBytesAreShownWithAHint",
                  {"--lenient"},
                  "1\xC2\xA0"
                  "234,56\n",
                  ".\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 1<U+00A0>234,56 (a non-breaking or "
                  "thin space <U+00A0> is no blank; only the blank is dropped)\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 text is not a number\n",
                  1},
        tool_case{"EuroSignAfterTheNumber",
                  {"--lenient"},
                  "4.093,32 €\nEUR 12,50\n",
                  ".\n.\n",
                  "<stdin>:1: 0x8000A008: text is not a number: 4.093,32 € (the euro sign is read "
                  "only in front)\n"
                  "<stdin>:2: 0x8000A008: text is not a number: EUR 12,50 (the letters EUR are not "
                  "read; write the euro sign in front, or nothing)\n"
                  "eurox: 2 of 2 fields refused: 2 \xC3\x97 text is not a number\n",
                  1},
        // Its start is UTF-8: the byte beyond it is not looked at for an encoding.
        tool_case{"Windows1252ReadAsUtf8NamesTheOption",
                  {},
                  kOnes2048 + "\x80"
                              "5\n",
                  kOnes2048 + ".\n",
                  "--input-encoding WINDOWS-1252",
                  1,
                  true},
        tool_case{"SummaryCountsWithThousandsSeparators",
                  {},
                  std::string(1203, '\n') + "-\n",
                  kDotLines1204,
                  "<stdin>:1204: 0x8001D828: sign without digits: -\n"
                  "eurox: 1 of 1,204 fields refused: 1 \xC3\x97 \"-\" (sign without digits)\n",
                  1},
        tool_case{"LenientFieldsAreCountedOnce",
                  {"--lenient"},
                  "-5.00\n9,90-\n1.234,56\n",
                  "-500\n9.9\n1234.56\n",
                  kLenientWarning},
        tool_case{
            "StrictRefusesWhatIsOff",
            {"--strict"},
            "1.234,56\n-5.00\n9,90-\n(1.234,5)\n\n",
            "1234.56\n.\n.\n-1234.5\n.\n",
            "<stdin>:2: not a plain European number: '.' not between groups of three "
            "digits: -5.00\n"
            "<stdin>:3: not a plain European number: trailing minus: 9,90-\n"
            "eurox: 2 of 5 fields refused: 1 \xC3\x97 not a plain European number: '.' not between "
            "groups of three digits, 1 \xC3\x97 not a plain European number: trailing minus\n",
            1},
        tool_case{"StrictTakesTheEuroSignOfTheInputEncoding",
                  {"--strict", "--input-encoding", "ISO-8859-15"},
                  "\xA4"
                  "1.234,56\n",
                  "1234.56\n"}),
    test_names::param_name);

// Every option answers a bad value with its name and what it takes; usage
// errors point to the command's help.
INSTANTIATE_TEST_SUITE_P(
    OptionValues, ReadTest,
    ::testing::Values(
        tool_case{"OutputDecimalsRange",
                  {"--output-decimals", "31"},
                  "1\n",
                  "",
                  "eurox: --output-decimals: Value 31 not in range 0 to 30\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        tool_case{"HeaderSearchRange",
                  {"--csv", "--header", "--header-search", "0", "--columns", "a"},
                  "1\n",
                  "",
                  "eurox: --header-search: Value 0 not in range 1 to 1000000\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        // Counts are whole decimal numbers that the option's type holds:
        // "-1" is no 2^64 - 1, "010" no 8, a number beyond 2^64 - 1 no 2^64 - 1.
        tool_case{"MaxMessagesBelowZero",
                  {"--max-messages", "-1"},
                  "1\n",
                  "",
                  "eurox: --max-messages: Value -1 not in range 0 to 18446744073709551615\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        tool_case{"MaxMessagesBeyondItsType",
                  {"--max-messages", "18446744073709551616"},
                  "1\n",
                  "",
                  "eurox: --max-messages: Value 18446744073709551616 not in range 0 to "
                  "18446744073709551615\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        tool_case{"MaxMessagesNoNumber",
                  {"--max-messages", "0x10"},
                  "1\n",
                  "",
                  "eurox: --max-messages: Value 0x10 is no whole decimal number\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        tool_case{"MaxMessagesEmpty",
                  {"--max-messages="},
                  "1\n",
                  "",
                  "eurox: --max-messages: a whole decimal number is needed, not an empty text\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        tool_case{"MaxMessagesAtTheMostOfItsType",
                  {"--max-messages", "18446744073709551615"},
                  "((1\n",
                  ".\n",
                  "<stdin>:1: 0x8001D823: misplaced '(': ((1\n"
                  "eurox: 1 of 1 field refused: 1 \xC3\x97 misplaced '('\n",
                  1},
        tool_case{"JobsBelowZeroNamesItsOwnRange",
                  {"--jobs", "-18446744073709551615"},
                  "1\n",
                  "",
                  "eurox: --jobs: Value -18446744073709551615 not in range 1 to 1024\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        tool_case{
            "LeadingZerosAreDecimal", {"--output-decimals", "010"}, "1,5\n", "1.5000000000\n"},
        tool_case{"StrictAndRawExcludeEachOther",
                  {"--strict", "--raw"},
                  "1\n",
                  "",
                  "eurox: --raw excludes --strict\n"
                  "Try 'eurox read --help' for more information.\n",
                  2},
        tool_case{"ModuleNotFoundNamesTheWaysToGiveIt",
                  {"--module", "/nonexistent/m.so"},
                  "1\n",
                  "",
                  "eurox: cannot find the module /nonexistent/m.so: No such file or directory "
                  "(give it with --module PATH or in EUROX_MODULE)\n",
                  2}),
    test_names::param_name);

// The help says what each option does to a refused or missing field.
TEST(ReadHelp, NamesTheReadingsAndTheirOptions) {
  // Asks the built tool and not the option definitions, so the text checked is the one a user
  // gets.
  const run_result r = run_eurox({"read", "--help"});
  // Each piece is looked for on its own, so the help may be put in another order. A line break
  // that falls inside a piece makes it fail, though, even if the words stay the same.
  for (const char* said :
       {"--lenient", "--strict", "--refused TEXT", "--na TEXT", "--max-messages N=20",
        "Three readings. Checked (the default)", "a refused cell is written back as it stood"}) {
    EXPECT_NE(r.out.find(said), std::string::npos) << said;
  }
  // Help that was asked for is no usage error, which would give 2.
  EXPECT_EQ(r.exit_status, 0);
}

// Runs the sample from the source tree. A change in how numbers are read may need the expected
// file and the warning below changed together.
TEST(ReadSample, MatchesItsGoldenOutput) {
  const run_result r = run_eurox({"read", source_path("examples/amounts.txt")});
  // Compared byte for byte, the last line end included.
  EXPECT_EQ(r.out, read_file(source_path("examples/amounts.expected")));
  // "$ 1.000" reads 1000: the module drops what it does not know.
  EXPECT_EQ(r.err,
            "eurox: warning: 1 field was read although no plain European number (such as "
            "\"$ 1.000\"); --strict refuses them\n");
  // A warning alone leaves the status at 0, since no field was refused.
  EXPECT_EQ(r.exit_status, 0);
}

// For cases where the name of an input matters, or where there are several inputs; the table rows
// feed standard input instead.
class ReadFiles : public ::testing::Test {
 protected:
  // Each test gets a new fixture object and with it a directory object of its own, which lives
  // until the test's body has ended. The paths made from it are used within that time.
  scratch_dir dir_;
};

// The missing file stands between two that exist, so the test shows both that the run goes on
// after the failure and that the outputs keep the order of the arguments.
TEST_F(ReadFiles, MissingFileIsReportedAndTheOthersAreRead) {
  const std::string first = dir_.write("first.txt", "1\n");
  const std::string last = dir_.write("last.txt", "3\n");
  // A path in the test's own directory that is not written, so no file can be there by chance.
  const std::string missing = dir_.path() + "/missing.txt";
  const run_result r = run_eurox({"read", first, missing, last});
  // The missing file leaves no line or gap in the output.
  EXPECT_EQ(r.out, "1\n3\n");
  // This is the whole of standard error: no field was refused, so no summary follows.
  EXPECT_EQ(r.err, "eurox: " + missing + ": No such file or directory\n");
  // One input that cannot be read sets the status to 2, even though the other two were read
  // without a refusal.
  EXPECT_EQ(r.exit_status, 2);
}

// A file right after a --columns list is a file: only a name that could be a
// column (with --header, no '.' or '/' in it) is taken for one given wrongly.
TEST_F(ReadFiles, MissingFileAfterColumnsIsReportedAndTheOthersAreRead) {
  // The number is in the third column, the one read below; x and y have to come back as they are.
  const std::string file = dir_.write("a.csv", "x;y;1,5\n");
  const std::string missing = dir_.path() + "/missing.csv";
  // Once with a directory in front and once as a bare name, where the '.' alone tells it from a
  // column. The bare name is looked up in the current directory, which must not hold such a file.
  for (const std::string& name : {missing, "missing.csv"s}) {
    SCOPED_TRACE(name);
    // The name has to come directly after the list, as that is the place where it could be taken
    // for another column. The file that exists follows, so there is something to read after the
    // failure.
    const run_result r = run_eurox({"read", "--csv", "--columns", "3", name, file});
    EXPECT_EQ(r.out, "x;y;1.5\n");
    EXPECT_EQ(r.err, "eurox: " + name + ": No such file or directory\n");
    EXPECT_EQ(r.exit_status, 2);
  }
}

// "--name=" gives the option an empty text and leaves the next argument a
// file: taken for a bare "--name", it took the file's name for the text and
// read standard input instead, with nothing written and, in line mode, no
// error.
TEST_F(ReadFiles, EmptyValueAfterAnEqualsSignLeavesTheFileAFile) {
  // One line of each kind: a number, a field that is refused and an empty one. The output then
  // shows which replacement text was used where.
  const std::string lines = dir_.write("lines.txt", "1,5\nabc\n\n");
  // The same for CSV: the first column has a refused cell and then an empty one.
  const std::string cells = dir_.write("cells.csv", "abc;1\n;2\n");
  struct empty_value_case {
    std::vector<std::string> args;
    std::string out;
    int exit_status;
  };
  // With --refused= the "abc" line becomes empty and the missing value stays ".". With --missing=
  // alone both become empty, so in line mode the refused text follows the missing one unless it is
  // given, as the X in the next case is. In CSV mode --missing= leaves the refused "abc" as it
  // stood, and --refused= empties it.
  for (const empty_value_case& c : {
           empty_value_case{{"read", "--refused=", lines}, "1.5\n\n.\n", 1},
           empty_value_case{{"read", "--missing=", lines}, "1.5\n\n\n", 1},
           empty_value_case{{"read", "--missing=", "--refused=X", lines}, "1.5\nX\n\n", 1},
           empty_value_case{
               {"read", "--csv", "--columns", "1", "--refused=", cells}, ";1\n;2\n", 1},
           empty_value_case{
               {"read", "--csv", "--missing=", "--columns=1", cells}, "abc;1\n;2\n", 1},
           // A flag takes no value; an empty one changes nothing.
           empty_value_case{{"read", "--quiet=", lines}, "1.5\n.\n.\n", 1},
       }) {
    // Names the failing case by its whole argument list, as the cases have no names.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const run_result r = run_eurox(c.args);
    EXPECT_EQ(r.out, c.out);
    // The file is the last argument of each case. Its name in a message shows that it was opened
    // as an input and not taken as an option's value.
    EXPECT_NE(r.err.find(c.args.back() + ":"), std::string::npos) << r.err;
    // Each input holds one refused field, so the status is 1 even where the replacement text is
    // empty.
    EXPECT_EQ(r.exit_status, c.exit_status);
  }
  // "--na=" is refused as the empty text it is.
  const run_result r = run_eurox({"read", "--na=", lines});
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--na wants a text other than blanks"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 2);
}

TEST_F(ReadFiles, DirectoryIsReportedAndTheOthersAreRead) {
  const std::string last = dir_.write("last.txt", "3\n");
  // The directory exists, so this is another case than a missing file: a check for existence alone
  // would let it through.
  const run_result r = run_eurox({"read", dir_.path(), last});
  EXPECT_EQ(r.out, "3\n");
  // The reason is the directory's own and not that of a missing file, and no summary follows.
  EXPECT_EQ(r.err, "eurox: " + dir_.path() + ": Is a directory\n");
  // The same status as for a missing file, with the later file still read.
  EXPECT_EQ(r.exit_status, 2);
}

TEST_F(ReadFiles, DashIsStandardInputAmongFiles) {
  // The second line is a "-" as well. Inside a file it is a field, a sign without digits; as an
  // argument it stands for standard input.
  const std::string first = dir_.write("first.txt", "1\n-\n");
  // The second argument of run_eurox is the text for the tool's standard input.
  const run_result r = run_eurox({"read", first, "-"}, "3\n4(\n");
  // The values of the file come first and those of standard input after them, in the order of the
  // arguments.
  EXPECT_EQ(r.out, "1\n.\n3\n.\n");
  EXPECT_EQ(r.err, first + ":2: 0x8001D828: sign without digits: -\n" +
                       "<stdin>:2: 0x8001D823: misplaced '(': 4(\n" +
                       "eurox: 2 of 4 fields refused: 1 \xC3\x97 \"-\" (sign without digits), 1 "
                       "\xC3\x97 misplaced '('\n");
  // Reading from standard input is no failure, so the two refusals alone set the status.
  EXPECT_EQ(r.exit_status, 1);
}

// Each input shows its own first refusals and says how many it left out.
TEST_F(ReadFiles, MessagesAreCountedPerInput) {
  // Three refusals here and one in the second file. With a limit of one message for each input,
  // the first leaves out two and the second none, so only the first gets the line about refusals
  // not shown.
  const std::string first = dir_.write("first.txt", "-\nx\n(\n");
  const std::string last = dir_.write("last.txt", "1\n12(3\n");
  const run_result r = run_eurox({"read", "--max-messages", "1", first, last});
  EXPECT_EQ(r.out, ".\n.\n.\n1\n.\n");
  // The line about the refusals left out comes before the messages of the next input, so each
  // input's messages stay together. The summary counts both files, 4 of 5 fields, and the ones not
  // shown too. It names three kinds of refusal and puts the fourth, the misplaced '(', under "1
  // more".
  EXPECT_EQ(r.err, first + ":1: 0x8001D828: sign without digits: -\neurox: " + first +
                       ": 2 more refusals not shown (--max-messages 0 shows all)\n" + last +
                       ":2: 0x8001D823: misplaced '(': 12(3\n"
                       "eurox: 4 of 5 fields refused: 1 \xC3\x97 \"-\" (sign without digits), 1 "
                       "\xC3\x97 \"x\" (text is not a number), 1 \xC3\x97 \"(\" (sign without "
                       "digits), 1 more\n");
  EXPECT_EQ(r.exit_status, 1);
}

TEST_F(ReadFiles, LineNumbersCarryAcrossReadBlocks) {
  // Well beyond one read block, with the refused line far into the file.
  constexpr int kLines = 300000;
  // About 2.4 million bytes into the file, more than nine blocks of 256 KiB. A line lost or
  // counted twice at a block's edge before it would change the number in the message.
  constexpr int kRefusedLine = 250001;
  std::string input;
  std::string expected;
  for (int line = 1; line <= kLines; ++line) {
    // The refused line ends with a bare line feed and the others with CR LF, so both line ends
    // occur in one file. A carriage return left on a field would have it refused and raise the
    // count.
    input += line == kRefusedLine ? "((1\n" : std::to_string(line) + ",5\r\n";
    // The output has a plain line feed whichever line end the input had.
    expected += line == kRefusedLine ? ".\n" : std::to_string(line) + ".5\n";
  }
  const std::string file = dir_.write("many.txt", input);
  const run_result r = run_eurox({"read", file});
  // More than a megabyte, so here too a failure prints the size and not the texts.
  EXPECT_TRUE(r.out == expected) << "output differs; " << r.out.size() << " bytes";
  // The line number in the message is written without a separator, to be used as it is, and the
  // total in the summary with one.
  EXPECT_EQ(r.err, file + ":" + std::to_string(kRefusedLine) +
                       ": 0x8001D823: misplaced '(': ((1\n" +
                       "eurox: 1 of 300,000 fields refused: 1 \xC3\x97 misplaced '('\n");
  EXPECT_EQ(r.exit_status, 1);
}

TEST_F(ReadFiles, LineOfOneMebibyte) {
  // Digits throughout, unlike the blanks in the test of long lines above, so the cut at 32 bytes
  // falls inside the number and changes its value.
  const std::string long_line(1 << 20, '9');
  // The short lines around it show that nothing of the mebibyte is left over for the next line.
  // The last one has no line end and is read all the same.
  const std::string file = dir_.write("long.txt", "1\n" + long_line + "\n2");
  // Without the option this line would be refused as too wide.
  const run_result r = run_eurox({"read", "--cut-long-fields", file});
  // The first 32 nines: 1e32 - 1, whose nearest double is 1e32.
  EXPECT_EQ(r.out, "1\n1e+32\n2\n");
  // The value is far from the number in the file, and still nothing is reported, because the
  // option asked for the cut.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

}  // namespace
}  // namespace eurox_test
