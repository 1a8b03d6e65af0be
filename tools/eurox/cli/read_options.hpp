// The options of `eurox read` as CLI11 parses them, and the one block that
// checks them and makes the read_request. Nothing after it looks at the
// command line.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/read_request.hpp"

namespace eurox {

// The values as given, before they are checked.
struct read_arguments {
  std::optional<std::int32_t> width;
  std::int32_t decimals = 0;
  bool check_limits = false;
  std::string host_encoding = "WINDOWS-1252";
  std::string input_encoding = "UTF-8";
  std::vector<std::string> options;
  std::optional<std::string> module;
  bool raw = false;
  bool json = false;
  bool quiet = false;
  bool strict = false;
  bool lenient = false;
  bool cut_long_fields = false;
  std::vector<std::string> currencies;  // --currency, as given
  std::string notation = "european";
  int output_decimals = value_form::kShortest;
  std::optional<std::string> missing;
  std::optional<std::string> refused;
  std::vector<std::string> placeholders;  // --na
  std::uint64_t max_messages = 20;
  bool binary = false;
  std::optional<std::string> max_zstd_window;
  std::optional<unsigned> jobs;
  bool csv = false;
  std::string delimiter = "auto";
  std::vector<std::string> columns;
  std::optional<std::string> sign_column;
  bool header = false;
  std::uint64_t header_search = 100;
  std::vector<std::string> files;
  // The options and files in the order they were parsed, for the guess
  // about a column taken for a file.
  const CLI::App* command = nullptr;
  const CLI::Option* columns_option = nullptr;
  const CLI::Option* input_encoding_option = nullptr;  // given: no encoding is looked for
  const CLI::Option* files_option = nullptr;
};

// Declares the options of `read` on `read`, parsed into `arguments`.
void add_read_options(CLI::App& read, read_arguments& arguments);

// The checked request. Throws usage_error naming the option and the value
// that cannot be used, hostsim::load_error for a module that cannot be found.
read_request make_read_request(const read_arguments& arguments);

// Where the module is: `chosen`, else $EUROX_MODULE, else beside the tool.
// Throws hostsim::load_error, saying how to give it, when there is none.
std::string existing_module(const std::optional<std::string>& chosen);

}  // namespace eurox
