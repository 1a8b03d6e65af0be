// `eurox read` held to an oracle that shares no code with it
// (invariant_oracle.hpp): in CSV mode the input with only the chosen cells
// replaced, in line mode one output line per input line, each field giving
// what the tool gives for it alone. The differential suites compare the tool
// with itself; a fault that every --jobs shares shows here.
//
// The cases are descriptions (invariant_case.hpp) drawn from a fixed seed,
// weighted towards block boundaries, byte order marks, UTF-16, long cells of
// wide characters, quotes never closed, CR LF and compressed input, and a few
// written out for shapes that broke the tool. A failure names the case's
// description in hexadecimal: as a file, it is an input of the fuzz target
// invariant_fuzz, which checks the same in-process.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "invariant_case.hpp"
#include "invariant_oracle.hpp"
#include "run_eurox.hpp"

namespace eurox_test {
namespace {

// Each case is two runs of the tool on up to a few MiB; fewer under the
// sanitizers and an emulator, where a run takes many times as long.
#if defined(MORVANEL_SANITIZED) || defined(EUROX_UNDER_EMULATOR)
constexpr int kCasesPerGroup = 12;
#else
constexpr int kCasesPerGroup = 120;
#endif

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string shown;
  for (const char c : bytes) {
    shown += kDigits[static_cast<unsigned char>(c) >> 4];
    shown += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return shown;
}

std::vector<std::string> read_command(std::vector<std::string> args) {
  args.insert(args.begin(), "read");
  return args;
}

// Runs the case and its reference; empty when the tool did as it must.
std::string broken_promise(const invariant::run_case& c) {
  const std::vector<std::string> fields = invariant::fields_to_look_up(c);
  invariant::readings known;
  if (!fields.empty()) {
    const run_result reference = run_eurox(read_command(invariant::reference_arguments(c.settings)),
                                           invariant::reference_input(fields));
    if (reference.exit_status != 0 && reference.exit_status != 1) {
      return "the reference run failed: " + reference.err;
    }
    known = invariant::readings_of(fields, reference.out);
  }
  const invariant::expectation expected = invariant::expect(c, known);
  const run_result r =
      run_eurox(read_command(invariant::arguments(c.settings)), invariant::input_of(c));
  const std::string what = invariant::mismatch(expected, r.out, r.exit_status, r.err, "<stdin>");
  if (what.empty()) {
    return {};
  }
  return what + "standard error: " + r.err.substr(0, 600);
}

std::string shown_arguments(const invariant::case_settings& s) {
  static constexpr std::string_view kForms[] = {
      "UTF-8",          "UTF-8 with its mark", "UTF-16LE with its mark", "UTF-16BE with its mark",
      "UTF-16LE named", "UTF-16BE named",      "UTF-16 named, LE mark",  "UTF-16 named, BE mark"};
  static constexpr std::string_view kPacks[] = {"", ", gzip", ", zstd"};
  std::string shown(kForms[static_cast<int>(s.form)]);
  shown.append(kPacks[static_cast<int>(s.pack)]).append(s.crlf ? ", CR LF:" : ":");
  for (const std::string& arg : invariant::arguments(s)) {
    shown += " '" + arg + "'";
  }
  return shown;
}

void expect_promise_kept(const invariant::run_case& c, const std::string& name) {
  EXPECT_EQ(broken_promise(c), "")
      << name << "\n"
      << shown_arguments(c.settings) << ", " << c.text.size() << " bytes of text";
}

void expect_promise_kept(const std::vector<std::string>& descriptions) {
  for (const std::string& d : descriptions) {
    expect_promise_kept(invariant::expand(d), "description " + hex(d));
  }
}

std::int8_t small_delta(std::mt19937& rng, int most) {
  return static_cast<std::int8_t>(static_cast<int>(rng() % (2 * most + 1)) - most);
}

enum class group { csv_given, csv_found, lines };

// A description of the group's mode with every other choice drawn: the
// text's form, packing, line ends, options, and a few dozen tokens, a
// long cell or filler up to a block boundary among them now and then.
std::string random_description(std::mt19937& rng, group g) {
  std::uint8_t form = static_cast<std::uint8_t>(rng() % 8 << 5 | (rng() % 4) << 2);
  if (g != group::lines) {
    form |= static_cast<std::uint8_t>(1 + rng() % 3);
  }
  if (g == group::csv_found) {
    form |= 0x10;
  }
  const auto layout = static_cast<std::uint8_t>(rng() % 256);
  auto options = static_cast<std::uint8_t>(rng() % 256);
  if (rng() % 4 != 0) {
    options &= 0xCF;  // one job mostly: the suites of --jobs hold the rest
  }
  invariant::description d(form, layout, options);
  const int tokens = 4 + static_cast<int>(rng() % 40);
  for (int t = 0; t < tokens; ++t) {
    const unsigned pick = rng() % 100;
    if (pick < 55) {
      d.cell(rng() % invariant::kPaletteSize);
    } else if (pick < 72) {
      d.end();
    } else if (pick < 82) {
      const unsigned size = rng() % 4;
      d.long_cell(rng() % 4, rng() % 3 == 0, size, size == 0 ? rng() % 16 : small_delta(rng, 4));
    } else if (pick < 95) {
      d.fill_to(1 + rng() % 4, small_delta(rng, 6), rng() % 2 == 0);
    } else {
      d.quote_never_closed();
    }
  }
  return d.bytes();
}

std::vector<std::string> random_descriptions(group g, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> all;
  for (int i = 0; i < kCasesPerGroup; ++i) {
    all.push_back(random_description(rng, g));
  }
  return all;
}

TEST(Invariant, CsvWithTheDelimiterGiven) {
  expect_promise_kept(random_descriptions(group::csv_given, 20240601));
}

TEST(Invariant, CsvWithTheDelimiterFound) {
  expect_promise_kept(random_descriptions(group::csv_found, 20240602));
}

TEST(Invariant, LineMode) {
  expect_promise_kept(random_descriptions(group::lines, 20240603));
}

// Bits of the first three bytes (invariant_case.hpp).
constexpr std::uint8_t kCsv = 1;
constexpr std::uint8_t kFound = 0x10;
constexpr std::uint8_t kTab = 2 << 2;
constexpr std::uint8_t kUtf16leMark = 2 << 5;
constexpr std::uint8_t kUtf16leNamed = 4 << 5;
constexpr std::uint8_t kCrlf = 0x10;
constexpr std::uint8_t kNoLastEnd = 0x20;
constexpr std::uint8_t kThreeCells = 2 << 6;
// Palette cells.
constexpr unsigned kAmount = 0;         // "12,50"
constexpr unsigned kText = 14;          // "x"
constexpr unsigned kDelimitersIn = 19;  // "\"a;b,c\t|d\"" (a delimiter found in their place)

using invariant::description;

// A case of its own text, with and without a UTF-8 and a UTF-16LE mark.
void expect_promise_kept_with_marks(invariant::run_case c, const std::string& name) {
  expect_promise_kept(c, name);
  c.text.insert(0, invariant::kUtf8Mark);
  c.settings.form = invariant::text_form::utf8_mark;
  expect_promise_kept(c, name + ", UTF-8 mark");
  c.settings.form = invariant::text_form::utf16le_mark;
  expect_promise_kept(c, name + ", UTF-16LE mark");
}

TEST(Invariant, AMarkLeavesTheDelimiterFoundAlone) {
  // Amounts of one cell a record, half of which a ',' would cut in two: the
  // delimiter is none of them (';'), not the ','.
  invariant::run_case amounts;
  amounts.settings.find_delimiter = true;
  amounts.settings.chosen = {true, false, false, false};
  amounts.settings.na_dash = true;
  amounts.settings.two_decimals = true;
  amounts.text = "12,50\n-\n3,75\n-\n";
  expect_promise_kept_with_marks(amounts, "amounts of one cell");
  // A first cell quoted, every other delimiter inside its quotes, which the
  // others cannot split records at without a quote left open: a tab.
  invariant::run_case quoted;
  quoted.settings.find_delimiter = true;
  quoted.settings.delimiter = '\t';
  quoted.settings.chosen = {true, true, true, false};
  quoted.settings.crlf = true;
  quoted.text = "\"a;b,c\t|d\"\t7\t7\r\n\"a;b,c\t|d\"\t12,50\t\"12,50\"\r\n";
  expect_promise_kept_with_marks(quoted, "a first cell quoted");
}

TEST(Invariant, ALastRecordOfWholeBlocksWithoutItsEndIsRead) {
  expect_promise_kept({
      description(0, kNoLastEnd, 0).cell(kAmount).long_cell(0, false, 1, 0).bytes(),
      description(0, kNoLastEnd, 0).cell(kAmount).long_cell(0, false, 2, 0).bytes(),
      description(kCsv, 1 | kNoLastEnd, 0).cells(kText, 4).long_cell(0, false, 1, 0).bytes(),
      description(kCsv, 1 | kNoLastEnd, 0)
          .cells(kText, 4)
          .fill_to(1, 0)
          .quote_never_closed()
          .long_cell(0, false, 1, -1)
          .bytes(),
  });
}

TEST(Invariant, Utf16CellsOfWideCharactersLongerThanABlock) {
  expect_promise_kept({
      description(kCsv | kUtf16leNamed, 1, 0)
          .cells(kText, 4)
          .cell(kAmount)
          .long_cell(1, false, 2, 0)
          .end()
          .cell(kAmount)
          .cell(kText)
          .bytes(),
      description(kCsv | kUtf16leMark, 1 | kCrlf, 0)
          .cells(kText, 4)
          .cell(kAmount)
          .long_cell(2, true, 1, 1)
          .end()
          .cell(kAmount)
          .bytes(),
  });
}

TEST(Invariant, RecordsAroundABlockBoundary) {
  std::vector<std::string> descriptions;
  for (int delta = -2; delta <= 2; ++delta) {
    descriptions.push_back(
        description(kCsv, 1 | kCrlf, 0).cells(kText, 4).fill_to(1, delta).cell(kAmount).bytes());
    descriptions.push_back(
        description(0, 0, 0).cell(kAmount).fill_to(1, delta).cell(kAmount).bytes());
    // The records the delimiter is found in end near 64 KiB.
    descriptions.push_back(description(kCsv | kFound | kTab, 3, kThreeCells)
                               .cells(kDelimitersIn, 6)
                               .fill_to(1, delta, true)
                               .cells(kAmount, 3)
                               .bytes());
  }
  expect_promise_kept(descriptions);
}

}  // namespace
}  // namespace eurox_test
