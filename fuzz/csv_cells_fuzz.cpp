// The tool's CSV cell scanner against libcsv, the reference, on arbitrary
// input: the same cells with the same contents, each ending at the byte at
// which libcsv reports it, in the same records.
//
// Byte 0 picks the delimiter, byte 1 the size of the pieces in which the
// scanner is given the text (so that cells are carried over from one scan to
// the next); the rest is the text. libcsv is fed one byte at a time, so the
// byte being fed when it reports a cell is the one that ends the cell.
#include <csv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_cell_scanner.hpp"
#include "fuzz_input.hpp"

namespace {

constexpr char kDelimiters[] = {';', ',', '\t', '.', 'a', ' '};

struct seen_cell {
  std::string content;
  std::size_t start;
  std::size_t end;
  std::size_t column;
  bool ends_record;

  bool operator==(const seen_cell&) const = default;
};

struct reference_state {
  std::vector<seen_cell> cells;
  std::size_t fed = 0;  // offset of the byte being fed
  std::size_t start = 0;
  std::size_t column = 0;
  bool in_record = false;
};

int never_space(unsigned char) {
  return 0;
}

void on_cell(void* content, std::size_t length, void* data) {
  auto* state = static_cast<reference_state*>(data);
  state->cells.push_back(
      {std::string(content != nullptr ? static_cast<const char*>(content) : "", length),
       state->start, state->fed, state->column++, false});
  state->start = state->fed + 1;
}

void on_record(int, void* data) {
  auto* state = static_cast<reference_state*>(data);
  state->cells.back().ends_record = true;
  state->column = 0;
  state->in_record = false;
}

std::vector<seen_cell> libcsv_cells(std::string_view text, char delimiter) {
  reference_state state;
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) {
    std::abort();
  }
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&parser, never_space);
  for (; state.fed < text.size(); ++state.fed) {
    const char c = text[state.fed];
    if (!state.in_record && c != '\r' && c != '\n') {
      state.in_record = true;
      state.start = state.fed;
    }
    if (csv_parse(&parser, &c, 1, on_cell, on_record, &state) != 1) {
      std::abort();  // only for lack of memory
    }
  }
  csv_fini(&parser, on_cell, on_record, &state);
  csv_free(&parser);
  return state.cells;
}

std::vector<seen_cell> scanner_cells(std::string_view text, char delimiter, std::size_t piece) {
  std::vector<seen_cell> cells;
  eurox::csv_cell_scanner scanner(delimiter);
  std::size_t from = 0;        // where the bytes given to the next scan begin
  std::size_t open_start = 0;  // where a cell going on from one scan to the next began
  do {
    const std::string_view bytes = text.substr(from, piece);
    const bool final = from + bytes.size() == text.size();
    scanner.scan(bytes, final, [&](const eurox::csv_cell& cell) {
      cells.push_back({std::string(cell.content),
                       cell.began_before ? open_start : from + cell.start, from + cell.end,
                       cell.column, cell.ended_by != eurox::cell_end::delimiter});
    });
    if (scanner.pending().open && !scanner.pending().began_before) {
      open_start = from + scanner.pending().start;
    }
    from += bytes.size();
  } while (from < text.size());
  return cells;
}

void show(const char* who, const std::vector<seen_cell>& cells) {
  std::fprintf(stderr, "%s:\n", who);
  for (const seen_cell& c : cells) {
    std::fprintf(stderr, "  [%zu, %zu) column %zu%s: %s\n", c.start, c.end, c.column,
                 c.ends_record ? ", ends the record" : "",
                 fuzz_support::printable(c.content).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InputReader in(data, size);
  const char delimiter = kDelimiters[in.byte() % sizeof kDelimiters];
  const std::size_t piece = 1 + in.byte() % 32;
  const std::string_view text = in.rest();
  const std::vector<seen_cell> expected = libcsv_cells(text, delimiter);
  const std::vector<seen_cell> got = scanner_cells(text, delimiter, piece);
  if (got != expected) {
    std::fprintf(stderr, "cells differ from libcsv's, delimiter '%c', pieces of %zu: %s\n",
                 delimiter, piece, fuzz_support::printable(text).c_str());
    show("libcsv", expected);
    show("scanner", got);
    std::abort();
  }
  return 0;
}
