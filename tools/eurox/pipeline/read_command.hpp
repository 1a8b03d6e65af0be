// `eurox read`: every input file (or standard input) through the module's
// reader, line by line or, in the CSV mode, cell by cell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "pipeline/csv_passthrough.hpp"

namespace eurox {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // a field was refused or could not be converted
inline constexpr int kExitTrouble = 2;  // usage, module, file or output error

struct read_request {
  std::vector<std::string> files;  // empty: standard input; "-" is standard input too
  read_settings settings;
  host_settings host;
  std::string input_encoding = "UTF-8";
  std::optional<std::string> module;  // --module
  bool quiet = false;
  bool binary = false;              // read an input that looks binary
  std::optional<csv_settings> csv;  // set: the CSV mode
  // Threads that read fields; above 1, chunks of lines or CSV records are
  // read in parallel and written in input order.
  unsigned jobs = 1;
};

// Runs the command and returns the exit status. A file that cannot be opened
// or read, or is refused as a whole, is reported and the run goes on with the
// next one. Throws hostsim::load_error or hostsim::host_error when the module
// cannot be set up, usage_error for encodings that cannot be used.
int run_read(const read_request& request);

}  // namespace eurox
