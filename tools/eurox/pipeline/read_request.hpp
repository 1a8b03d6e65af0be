// `eurox read` as the command line asked for it, every part already checked:
// the encodings are known to the host, the module file exists, the columns
// are parsed and the delimiter is one byte. Made once, by the command line
// stage; nothing below it reads arguments or reports a usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "csv/column_choice.hpp"
#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "hostsim/encodings.hpp"
#include "input/text_source.hpp"
#include "output/field_sink.hpp"
#include "output/outcome_printer.hpp"

namespace eurox {

// A column whose cell says that the record's amounts are negative: "S" in
// "Soll/Haben", "Af" in "Af Bij".
struct sign_settings {
  column_choice column;             // by name with a header, else by number
  std::vector<std::string> values;  // as typed, blanks around them dropped
};

struct csv_settings {
  // Unset: found in each input's first records (see find_delimiter).
  std::optional<char> delimiter;
  // The header is the first record that holds every column named in
  // `columns`, looked for among the first `header_search` records; it and the
  // records before it pass through.
  bool header = false;
  std::uint64_t header_search = 100;
  std::vector<column_choice> columns;
  std::optional<sign_settings> sign;
};

struct read_request {
  std::vector<std::string> files;  // empty: standard input; "-" is standard input too
  // The module's facts (the widest field, the euro sign) are filled in once
  // it is loaded.
  field_settings field;
  print_settings print;
  host_settings host;  // host.encoding is `host_encoding`'s id
  const hostsim::encoding* host_encoding = nullptr;
  // One that splits into lines byte-wise (see splits_lines_bytewise): the
  // encoding the fields are in when the readers get them. UTF-8 when
  // `input_utf16` names UTF-16, which is converted into UTF-8 as it is read.
  const hostsim::encoding* input_encoding = nullptr;
  utf16_naming input_utf16 = utf16_naming::none;
  // False when --input-encoding was not given: an input whose start is not
  // UTF-8 is read in the code page found in it (find_input_encoding).
  bool input_encoding_named = false;
  std::string module_path;  // an existing file
  bool quiet = false;
  bool binary = false;  // read an input that looks binary
  decompression_limits decompression;
  std::optional<csv_settings> csv;  // set: the CSV mode
  // What the fields are written as: lines, the CSV input rewritten, or JSON
  // lines (in either mode).
  output_form form = output_form::lines;
  // Threads that read fields, at most worker_factory::kMostOwnHosts; above
  // 1, chunks of lines or CSV records are read in parallel and written in
  // input order.
  unsigned jobs = 1;
};

}  // namespace eurox
