// The CSV mode's promise on arbitrary input: every byte outside the converted
// cells comes out unchanged, and the output does not depend on where the
// input is cut into runs of records (read blocks, and so the chunks that the
// jobs read).
//
// Byte 0 picks the delimiter, byte 1 the converted columns (a bit each for
// the first four), a header's count of cells (two bits: none, or 2 to 4,
// whose records of other counts are not read) and a sign column (the fifth,
// "s" or "-" negating the record's values), byte 2 the read block size; the
// rest is the CSV text.
//  - With no column chosen the output is the input, byte for byte.
//  - The output read back as CSV has the input's records, and in every column
//    not converted the same cells.
//  - Cut where csv_record_boundary allows, fed in blocks of the chosen size,
//    each run read by a passthrough of its own gives the whole input's output
//    and messages.
//  - Fed to one passthrough in pieces of that size cut anywhere, as a record
//    longer than a read block is, it gives them too.
#include <csv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "fuzz_input.hpp"
#include "input/encoding_converter.hpp"
#include "input/record_boundary.hpp"
#include "output/csv_rewrite_sink.hpp"
#include "output/outcome_printer.hpp"
#include "pipeline/csv_passthrough.hpp"

namespace {

constexpr char kDelimiters[] = {';', ',', '\t', '.'};

struct reading {
  std::string out;
  std::string messages;
};

[[noreturn]] void fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "csv promise broken: %s\ninput: %s\n", what,
               fuzz_support::printable(input).c_str());
  std::abort();
}

eurox::field_reader& shared_reader() {
  static const std::unique_ptr<eurox::module_session> session =
      std::make_unique<eurox::module_session>(MORVANEL_FUZZ_MODULE_PATH, eurox::host_settings{});
  static eurox::field_reader reader(session->eurox_routine(), eurox::field_settings{},
                                    eurox::encoding_converter("UTF-8", "WINDOWS-1252"));
  return reader;
}

eurox::outcome_printer& shared_printer() {
  static eurox::outcome_printer printer(eurox::print_settings{}, "UTF-8", "WINDOWS-1252");
  return printer;
}

eurox::csv_rewrite_sink& shared_sink() {
  static eurox::csv_rewrite_sink sink(shared_printer());
  return sink;
}

eurox::csv_columns columns_of(char delimiter, const std::vector<bool>& chosen, std::uint8_t shape) {
  eurox::csv_columns columns;
  columns.delimiter = delimiter;
  columns.chosen.listed = chosen;
  if (const std::size_t header = (shape >> 4) & 3) {
    columns.header_cells = header + 1;
    columns.header_filled = header + 1;
  }
  if ((shape & 0x40) != 0) {
    columns.sign_column = 4;
    columns.sign_name = std::to_string(columns.sign_column + 1);
    columns.sign_values.emplace_back("s");
    columns.sign_values.emplace_back("-");
  }
  return columns;
}

eurox::encoding_converter& shared_to_utf8() {
  static eurox::encoding_converter to_utf8("UTF-8", "UTF-8");
  return to_utf8;
}

reading read_run(std::string_view bytes, char delimiter, const std::vector<bool>& chosen,
                 std::uint64_t first_line, std::uint8_t shape = 0) {
  reading r;
  const eurox::csv_columns columns = columns_of(delimiter, chosen, shape);
  eurox::csv_passthrough cells(shared_reader(), shared_sink(), columns, shared_to_utf8(), "f",
                               first_line);
  cells.feed(bytes, r.out, r.messages);
  cells.finish(r.out, r.messages);
  return r;
}

// The records' cells as the CSV reader gives them.
using records = std::vector<std::vector<std::string>>;

int never_space(unsigned char) {
  return 0;
}

void on_cell(void* content, std::size_t length, void* data) {
  // A cell of the record that on_record opened last.
  static_cast<records*>(data)->back().emplace_back(
      content != nullptr ? static_cast<const char*>(content) : "", length);
}

void on_record(int, void* data) {
  static_cast<records*>(data)->emplace_back();
}

records cells_of(std::string_view bytes, char delimiter) {
  records all(1);
  csv_parser parser;
  csv_init(&parser, 0);
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&parser, never_space);
  csv_parse(&parser, bytes.data(), bytes.size(), on_cell, on_record, &all);
  csv_fini(&parser, on_cell, on_record, &all);
  csv_free(&parser);
  all.pop_back();  // opened after the last record
  return all;
}

std::uint64_t line_feeds(std::string_view bytes) {
  std::uint64_t count = 0;
  for (const char c : bytes) {
    count += c == '\n' ? 1 : 0;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InputReader in(data, size);
  const char delimiter = kDelimiters[in.byte() % sizeof kDelimiters];
  const std::uint8_t columns = in.byte();
  const std::size_t block = 1 + in.byte() % 64;
  const std::string_view csv = in.rest();
  std::vector<bool> chosen(4);
  for (std::size_t column = 0; column < chosen.size(); ++column) {
    chosen[column] = ((columns >> column) & 1) != 0;
  }

  if (read_run(csv, delimiter, std::vector<bool>(4), 1, columns).out != csv) {
    fail("with no column chosen the output differs from the input", csv);
  }

  const reading whole = read_run(csv, delimiter, chosen, 1, columns);
  const records before = cells_of(csv, delimiter);
  const records after = cells_of(whole.out, delimiter);
  if (before.size() != after.size()) {
    fail("the output holds another number of records", csv);
  }
  for (std::size_t r = 0; r < before.size(); ++r) {
    if (before[r].size() != after[r].size()) {
      fail("a record of the output holds another number of cells", csv);
    }
    for (std::size_t c = 0; c < before[r].size(); ++c) {
      if ((c >= chosen.size() || !chosen[c]) && before[r][c] != after[r][c]) {
        fail("a cell that is not converted changed", csv);
      }
    }
  }

  // Blocks arrive one after the other; a run is cut at the last record end.
  eurox::csv_record_boundary boundary(delimiter);
  reading runs;
  std::size_t start = 0;  // of the bytes not yet handed out
  std::size_t end = 0;    // of the bytes arrived
  std::uint64_t line = 1;
  const auto hand_out = [&](std::size_t length) {
    const std::string_view run = csv.substr(start, length);
    const reading r = read_run(run, delimiter, chosen, line, columns);
    runs.out += r.out;
    runs.messages += r.messages;
    line += line_feeds(run);
    start += length;
    boundary.drop(length);
  };
  while (end < csv.size()) {
    end = std::min(csv.size(), end + block);
    if (const std::size_t whole_records = boundary.whole_records(csv.substr(start, end - start))) {
      hand_out(whole_records);
    }
  }
  if (start < csv.size()) {
    hand_out(csv.size() - start);
  }
  if (runs.out != whole.out) {
    fail("the output depends on where the input is cut", csv);
  }
  if (runs.messages != whole.messages) {
    fail("the messages depend on where the input is cut", csv);
  }

  reading pieces;
  const eurox::csv_columns columns_chosen = columns_of(delimiter, chosen, columns);
  eurox::csv_passthrough stream(shared_reader(), shared_sink(), columns_chosen, shared_to_utf8(),
                                "f", 1);
  for (std::size_t at = 0; at < csv.size(); at += block) {
    stream.feed(csv.substr(at, block), pieces.out, pieces.messages);
  }
  stream.finish(pieces.out, pieces.messages);
  if (pieces.out != whole.out || pieces.messages != whole.messages) {
    fail("fed in pieces cut anywhere, the output or the messages differ", csv);
  }
  return 0;
}
