// Runs into chunks and the pieces of long records, each with the line it
// begins on: the line numbers of messages after a long record come from here.
#include "pipeline/run_chunker.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using eurox::record_run;
using eurox::run_chunker;
using run_kind = run_chunker::run_kind;

struct placed_run {
  run_kind kind;
  std::uint64_t first_line;
  bool operator==(const placed_run&) const = default;
};

void PrintTo(const placed_run& run, std::ostream* out) {
  static const char* const names[] = {"chunk", "piece", "last piece"};
  *out << names[static_cast<int>(run.kind)] << " on line " << run.first_line;
}

std::vector<placed_run> placed(run_chunker& chunker, const std::vector<record_run>& runs) {
  std::vector<placed_run> all;
  for (const record_run& run : runs) {
    const run_chunker::placed one = chunker.place(run);
    EXPECT_EQ(one.chunk.bytes, run.bytes);
    EXPECT_EQ(one.chunk.source, "umsatz.csv");
    all.push_back({one.kind, one.chunk.first_line});
  }
  return all;
}

TEST(RunChunker, LongRecordsArePiecesAndTheRecordsAfterThemKeepTheirLines) {
  struct chunker_case {
    const char* name;
    std::vector<record_run> runs;
    std::vector<placed_run> expected;
  };
  const std::vector<chunker_case> cases{
      {"a long line between whole ones",
       {{"1\n2\n", true}, {"xxxx", false}, {"xxxx", false}, {"xx\n3\n", true}, {"4\n5", true}},
       {{run_kind::chunk, 1},
        {run_kind::piece, 3},
        {run_kind::piece, 3},
        {run_kind::last_piece, 3},
        {run_kind::chunk, 5}}},
      // A quoted cell of a long CSV record holds line breaks of its own.
      {"a long record with line breaks in quotes",
       {{"a;b\n", true},
        {"1;\"x\ny\n", false},
        {"z\nw", false},
        {"\"\n2;3\n", true},
        {"4;5\n", true}},
       {{run_kind::chunk, 1},
        {run_kind::piece, 2},
        {run_kind::piece, 4},
        {run_kind::last_piece, 5},
        {run_kind::chunk, 7}}},
      // The input ended with a full piece: the empty run after it still ends
      // the record.
      {"a long last record that fills whole blocks",
       {{"1\n", true}, {"xxxx", false}, {"", true}},
       {{run_kind::chunk, 1}, {run_kind::piece, 2}, {run_kind::last_piece, 2}}},
      {"a long first record",
       {{"xxxx", false}, {"x\n2\n", true}, {"3\n", true}},
       {{run_kind::piece, 1}, {run_kind::last_piece, 1}, {run_kind::chunk, 3}}},
  };
  for (const chunker_case& c : cases) {
    SCOPED_TRACE(c.name);
    run_chunker chunker("umsatz.csv");
    EXPECT_EQ(placed(chunker, c.runs), c.expected);
  }
}

// The records after a header go on from the line the header search counted
// to, split into the columns it found; the lines before are no chunk's.
TEST(RunChunker, RecordsAfterAHeaderBeginWhereItSays) {
  run_chunker chunker("umsatz.csv");
  EXPECT_EQ(chunker.place({"1\n", true}).chunk.csv, nullptr);
  const eurox::csv_columns columns;
  chunker.use_columns(columns, 7);
  const run_chunker::placed rest = chunker.place({"1;\"Miete\n", false});
  EXPECT_EQ(rest.chunk.csv, &columns);
  EXPECT_EQ((placed_run{rest.kind, rest.chunk.first_line}), (placed_run{run_kind::piece, 7}));
  const run_chunker::placed end = chunker.place({"Januar\"\n2;3\n", true});
  EXPECT_EQ((placed_run{end.kind, end.chunk.first_line}), (placed_run{run_kind::last_piece, 8}));
  EXPECT_EQ(chunker.place({"4;5\n", true}).chunk.first_line, 10u);
}

}  // namespace
