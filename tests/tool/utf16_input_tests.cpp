// `eurox read` on UTF-16 input: read as UTF-8 whether its byte order mark or
// --input-encoding says it is UTF-16; CSV output back in the input's UTF-16
// with its mark, every byte outside the replaced cells as it was; line output
// in UTF-8; invalid UTF-16 refused, never written altered.
#include <gtest/gtest.h>

#include "param_name.hpp"

#include <string>
#include <vector>

#include "run_eurox.hpp"
#include "tool_case.hpp"
#include "utf16_text.hpp"

namespace eurox_test {
namespace {

using namespace std::string_literals;

const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

// What a spreadsheet saves as "Unicode text": tab-separated UTF-16LE with a
// byte order mark and CRLF; letters beyond ASCII, a euro sign, a quoted
// cell with a tab in it, a character beyond U+FFFF (a surrogate pair).
const std::string kSheet =
    "Datum\tBuchungstext\tBetrag\r\n"
    "01.02.2024\t\xC3\x9C"
    "berweisung \"Miete\"\t-1.234,56\r\n"
    "02.02.2024\t\"Karte\tTankstelle\"\t\"12,50\"\r\n"
    "03.02.2024\tLastschrift \xE2\x82\xAC \xF0\x9F\x98\x80\t\xE2\x82\xAC"
    "7,5\r\n";
const std::string kSheetRead =
    "Datum\tBuchungstext\tBetrag\r\n"
    "01.02.2024\t\xC3\x9C"
    "berweisung \"Miete\"\t-1234.56\r\n"
    "02.02.2024\t\"Karte\tTankstelle\"\t12.5\r\n"
    "03.02.2024\tLastschrift \xE2\x82\xAC \xF0\x9F\x98\x80\t7.5\r\n";
// The same records without their header, for reading by column number.
const std::string kRecords = kSheet.substr(kSheet.find('\n') + 1);
const std::string kRecordsRead = kSheetRead.substr(kSheetRead.find('\n') + 1);

class Utf16InputTest : public ::testing::TestWithParam<tool_case> {};

TEST_P(Utf16InputTest, GivesTheExpectedOutputMessagesAndStatus) {
  expect_run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Csv, Utf16InputTest,
    ::testing::Values(
        tool_case{"SpreadsheetUnicodeText",
                  {"--csv", "--delimiter", "\\t", "--columns", "3"},
                  kLeMark + in_utf16le(kRecords),
                  kLeMark + in_utf16le(kRecordsRead)},
        tool_case{"SpreadsheetUnicodeTextWithItsHeader",
                  {"--csv", "--delimiter", "\\t", "--header", "--columns", "Betrag"},
                  kLeMark + in_utf16le(kSheet),
                  kLeMark + in_utf16le(kSheetRead)},
        tool_case{"BigEndianWithItsMark",
                  {"--csv", "--delimiter", "tab", "--header", "--columns", "Betrag"},
                  kBeMark + in_utf16be(kSheet),
                  kBeMark + in_utf16be(kSheetRead)},
        // Named, the input needs no mark, and none is written.
        tool_case{"LittleEndianNamedWithoutMark",
                  {"--input-encoding", "UTF-16LE", "--csv", "--delimiter", "\\t", "--columns", "3"},
                  in_utf16le(kRecords),
                  in_utf16le(kRecordsRead)},
        tool_case{"Utf16NamedWithoutMarkIsBigEndian",
                  {"--input-encoding", "utf16", "--csv", "--delimiter", "\\t", "--columns", "3"},
                  in_utf16be(kRecords),
                  in_utf16be(kRecordsRead)},
        tool_case{"Utf16NamedFollowsTheMark",
                  {"--input-encoding", "UTF-16", "--csv", "--delimiter", "\\t", "--columns", "3"},
                  kLeMark + in_utf16le(kRecords),
                  kLeMark + in_utf16le(kRecordsRead)},
        tool_case{"LittleEndianNamedWithItsMark",
                  {"--input-encoding", "utf-16le", "--csv", "--delimiter", "\\t", "--columns", "3"},
                  kLeMark + in_utf16le(kRecords),
                  kLeMark + in_utf16le(kRecordsRead)},
        // A value that needs quotes (the delimiter in it) is quoted in UTF-16 too.
        tool_case{"MissingTextInUtf16",
                  {"--csv", "--columns", "1,2", "--missing", "\xE2\x80\x94;"},
                  kLeMark + in_utf16le(";1,5\n"),
                  kLeMark + in_utf16le("\"\xE2\x80\x94;\";1.5\n")},
        tool_case{"MissingTextThatIsNoUtf8",
                  {"--csv", "--columns", "1", "--missing", "\xFF"},
                  kLeMark + in_utf16le("1,5\n"),
                  "",
                  "eurox: <stdin>: is UTF-16LE, and so is its CSV output: the --missing text "
                  "must be UTF-8 to be written into it\n",
                  2}),
    test_names::param_name);

// A byte order mark is set aside before anything looks at the text: the
// delimiter is found, and the first cell read, as without the mark, and the
// CSV output gives the mark back.
INSTANTIATE_TEST_SUITE_P(MarkSetAside, Utf16InputTest,
                         ::testing::Values(tool_case{"Utf8MarkLeavesTheDecimalCommaInItsCell",
                                                     {"--csv", "--columns", "1", "--na", "-",
                                                      "--output-decimals", "2"},
                                                     "\xEF\xBB\xBF"
                                                     "12,50\n-\n3,75\n-\n",
                                                     "\xEF\xBB\xBF"
                                                     "12.50\n\n3.75\n\n"},
                                           tool_case{"Utf16LeMarkLeavesTheDecimalCommaInItsCell",
                                                     {"--csv", "--columns", "1"},
                                                     kLeMark + in_utf16le("1.234,5\nx\n2,5\n"),
                                                     kLeMark + in_utf16le("1234.5\nx\n2.5\n"),
                                                     "text is not a number: x\n",
                                                     1,
                                                     true},
                                           tool_case{"Utf16BeMarkLeavesTheDecimalCommaInItsCell",
                                                     {"--csv", "--columns", "1", "--na", "x"},
                                                     kBeMark + in_utf16be("1.234,5\nx\n2,5\n"),
                                                     kBeMark + in_utf16be("1234.5\n\n2.5\n")},
                                           tool_case{"Utf16MarkAndAHeader",
                                                     {"--csv", "--header", "--columns", "Betrag"},
                                                     kLeMark + in_utf16le("Betrag\n1.234,5\n2,5\n"),
                                                     kLeMark + in_utf16le("Betrag\n1234.5\n2.5\n")},
                                           tool_case{"MarkAloneIsKept",
                                                     {"--csv", "--columns", "1"},
                                                     kLeMark,
                                                     kLeMark,
                                                     "no record reached that column",
                                                     2,
                                                     true},
                                           tool_case{"LineModeGivesNoLineForTheMark",
                                                     {},
                                                     kLeMark + in_utf16le("1.234,5\n2,5\n"),
                                                     "1234.5\n2.5\n"}),
                         test_names::param_name);

// Line output is the tool's own and in UTF-8, without a mark; messages show
// the fields in UTF-8 and count the lines of the text.
INSTANTIATE_TEST_SUITE_P(
    Lines, Utf16InputTest,
    ::testing::Values(tool_case{"LittleEndianMarkGivesNoLine",
                                {},
                                kLeMark + in_utf16le("1,5\r\n\xE2\x82\xAC-2\n\xC3\x9C\n(3)"),
                                "1.5\n-2\n.\n-3\n",
                                "<stdin>:3: 0x8000A008: text is not a number: \xC3\x9C\n"
                                "eurox: 1 of 4 fields refused: 1 \xC3\x97 \"\xC3\x9C\" (text is "
                                "not a number)\n",
                                1},
                      tool_case{"BigEndianNamed",
                                {"--input-encoding", "UTF-16BE"},
                                in_utf16be("7\n8,25\n"),
                                "7\n8.25\n"},
                      tool_case{"EmptyInputWithOnlyItsMark", {}, kLeMark, ""}),
    test_names::param_name);

// What cannot be read as UTF-16 is refused with where it stands; what came
// before it, in whole records, is written.
INSTANTIATE_TEST_SUITE_P(
    Refused, Utf16InputTest,
    ::testing::Values(
        tool_case{"UnpairedSurrogate",
                  {"--csv", "--columns", "2"},
                  kLeMark + in_utf16le("a;1\nb;2\nc;") + "\x00\xD8"s + in_utf16le("3\n"),
                  kLeMark + in_utf16le("a;1\nb;2\n"),
                  "eurox: <stdin>:3: invalid UTF-16LE at byte offset 22: a surrogate 0xD800 "
                  "without its pair; the input is not read from this record on\n",
                  2},
        tool_case{"OddByteCount",
                  {},
                  kLeMark + in_utf16le("1\n2\n") + "3",
                  "1\n2\n",
                  "eurox: <stdin>:3: invalid UTF-16LE at byte offset 10: the input ends in an odd "
                  "byte, half a UTF-16 unit; the input is not read from this record on\n",
                  2},
        tool_case{"MarkAgainstTheEncodingNamed",
                  {"--input-encoding", "UTF-16LE"},
                  kBeMark + in_utf16be("1\n"),
                  "",
                  "eurox: <stdin>: starts with a UTF-16BE byte order mark, but --input-encoding "
                  "names UTF-16LE: name the input's real encoding, or UTF-16 to go by the mark\n",
                  2},
        tool_case{"Utf8MarkAgainstUtf16Named",
                  {"--input-encoding", "UTF-16"},
                  "\xEF\xBB\xBF"
                  "1\n",
                  "",
                  "eurox: <stdin>: starts with a UTF-8 byte order mark, but --input-encoding "
                  "names UTF-16: name the input's real encoding, or UTF-16 to go by the mark\n",
                  2},
        tool_case{"UnmarkedUtf16IsNamed",
                  {},
                  in_utf16le("Datum;Betrag\n1;2\n"),
                  "",
                  "eurox: <stdin>: looks like UTF-16LE without a byte order mark; not read "
                  "(--input-encoding UTF-16LE reads it)\n",
                  2},
        tool_case{"Utf32IsNoUtf16",
                  {"--input-encoding", "UTF-32"},
                  "",
                  "",
                  "UTF-16LE (UTF16LE), UTF-16BE (UTF16BE), WINDOWS-1251 (CP1251), ",
                  2,
                  true}),
    test_names::param_name);

// A cell of wide characters longer than a read block passes through in
// pieces, which end inside characters: the UTF-16 output still holds every
// one of them, whatever the byte order and --jobs.
TEST(Utf16Inputs, CellsOfWideCharactersLongerThanABlockPassThrough) {
  scratch_dir dir;
  std::string wide;
  while (wide.size() < 700 * 1024) {
    wide += "\xE2\x82\xAC\xF0\x9D\x84\x9E\xC3\xA4";
  }
  const std::string records = "1,5;" + wide + "\n2,5;x\n";
  const std::string read = "1.5;" + wide + "\n2.5;x\n";
  for (const bool little_endian : {true, false}) {
    const std::string mark = little_endian ? kLeMark : kBeMark;
    const std::string file = dir.write("wide.csv", mark + in_utf16(records, little_endian));
    const std::string expected = mark + in_utf16(read, little_endian);
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string(little_endian ? "LE" : "BE") + ", --jobs " + jobs);
      const run_result r = run_eurox({"read", "--csv", "--jobs", jobs, "--columns", "1", file});
      EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, not " << expected.size();
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.exit_status, 0);
    }
  }
}

// Each input's CSV output is in its own encoding, one after the other.
TEST(Utf16Inputs, EachCsvOutputKeepsItsInputsEncoding) {
  scratch_dir dir;
  const std::string utf16 = dir.write("unicode.txt", kLeMark + in_utf16le("1,5;x\n"));
  const std::string utf8 = dir.write("utf8.csv",
                                     "\xEF\xBB\xBF"
                                     "2,5;y\n");
  const run_result r =
      run_eurox({"read", "--csv", "--columns", "1", utf16, utf8, utf16, "-"}, "3,5;z\n");
  EXPECT_EQ(r.out, kLeMark + in_utf16le("1.5;x\n") +
                       "\xEF\xBB\xBF"
                       "2.5;y\n" +
                       kLeMark + in_utf16le("1.5;x\n") + "3.5;z\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

TEST(Utf16Inputs, AreNamedInTheHelp) {
  const run_result r = run_eurox({"read", "--help"});
  EXPECT_NE(r.out.find("UTF-16LE, UTF-16BE and UTF-16 (byte order by its byte order mark"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace eurox_test
