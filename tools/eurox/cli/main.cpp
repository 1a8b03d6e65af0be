// The eurox command: reads European-style numbers through the morvanel module
// loaded into the simulated host.
//
//   eurox read [OPTIONS] [FILE...]   one output line per input line
//   eurox read --jobs N [FILE...]    the same, read on N threads
//   eurox read --csv --columns LIST  a CSV file with those columns read
//   eurox info [--module PATH]       what the host learns from the module
//
// Exit status: 0 every field read with status 0; 1 a field refused or a line
// that could not be converted; 2 a usage error, a module that cannot be
// loaded, a file that cannot be opened or read, or an input refused as a
// whole.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/info_printer.hpp"
#include "cli/version_text.hpp"
#include "common/tool_error.hpp"
#include "csv/column_choice.hpp"
#include "field/module_path.hpp"
#include "field/module_session.hpp"
#include "hostsim/encodings.hpp"
#include "hostsim/module_loader.hpp"
#include "output/messages.hpp"
#include "pipeline/read_command.hpp"

namespace eurox {
namespace {

constexpr char kReadFooter[] =
    R"(Every input line is one field (the LF or CRLF that ends it is not part of
it) and gives exactly one output line: the value as the shortest decimal text
that reads back to the same number, "-0" for a negative zero, "." (--missing)
for the host's missing value and for a field that was refused. A refusal is
shown on standard error as FILE:LINE: STATUS: MEANING: FIELD (with a hint
where the cause is known), standard input being named <stdin>; a run with
refusals ends with a count of them. A missing file is reported and the other
files are read. A field longer than the reader's widest is refused
(--cut-long-fields reads its first bytes, as the host does).

--raw writes STATUS VALUEBITS RESULTINFO per field instead: the status and the
8 bytes at the result in hexadecimal, result_info in decimal.

--csv writes the CSV input back unchanged except for the cells of the
--columns, which hold the values read (an empty cell for a missing value);
their messages name the line on which the record starts. Replaced cells are
unquoted unless the delimiter or a quote is part of the text. With --header,
the header is the first record that holds every named column; the lines
above it pass through.

--jobs N reads a large input in chunks of whole lines or CSV records (cut
at line breaks outside quotes) on N threads and writes the output and the
messages in input order, byte for byte as --jobs 1 does.

Exit status: 0 every field read, 1 a field refused or not convertible,
2 usage error, module or file that cannot be opened or loaded, or an input
refused as a whole (header not found, UTF-16, binary).)";

// Both encoding options take the host's names and aliases, in any case.
const hostsim::encoding& encoding_option(std::string_view option, const std::string& name) {
  const hostsim::encoding* known = hostsim::find_encoding(name);
  if (known == nullptr) {
    throw usage_error(std::string(option) + ": unknown encoding \"" + name +
                      "\" (known: " + hostsim::known_encoding_names() + ")");
  }
  return *known;
}

std::pair<std::string, std::string> host_option(const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw usage_error("--option wants NAME=VALUE, not " + assignment);
  }
  return {assignment.substr(0, equals), assignment.substr(equals + 1)};
}

char csv_delimiter(const std::string& text) {
  if (text == "\\t" || text == "tab") {
    return '\t';
  }
  if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') {
    throw usage_error("--delimiter wants one byte other than a quote or a line break, not \"" +
                      text + "\"");
  }
  return text[0];
}

std::vector<column_choice> checked_columns(const std::vector<std::string>& values, bool header) {
  if (values.empty()) {
    throw usage_error("--csv needs --columns");
  }
  std::vector<column_choice> choices = parse_column_choices(values);
  if (!header && any_by_name(choices)) {
    throw usage_error("--columns: names need --header; without it, give column numbers from 1");
  }
  return choices;
}

// `--columns A B FILE` reads B as a file: when B names no file, it was
// meant as a column, which takes a list or another --columns.
void check_no_column_taken_for_a_file(int argc, char** argv) {
  for (int i = 1; i + 2 < argc; ++i) {
    const std::string_view option = argv[i];
    const std::string_view next = argv[i + 2];
    if (option == "--columns" && !next.starts_with("-") && ::access(argv[i + 2], F_OK) != 0) {
      throw usage_error("'" + std::string(next) + "' follows --columns " + argv[i + 1] +
                        " and is no file; give more columns as '" + argv[i + 1] + "," +
                        std::string(next) + "' or with another --columns");
    }
  }
}

// Bounds the threads, and so the chunks in flight (two per thread).
constexpr unsigned kMostJobs = 1024;

unsigned default_jobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores < 1 ? 1 : (cores > kMostJobs ? kMostJobs : cores);
}

int report_usage_error(std::string_view text, std::string_view command) {
  print_error(text);
  write_stderr("Try 'eurox " + std::string(command) + (command.empty() ? "" : " ") +
               "--help' for more information.\n");
  return kExitTrouble;
}

// The module path as the user can change it, for a module that cannot be found.
std::string find_module_or_say_how(const std::optional<std::string>& chosen) {
  std::string path = find_module(chosen);
  if (::access(path.c_str(), F_OK) != 0) {
    throw hostsim::load_error("cannot find the module " + path + ": " + std::strerror(errno) +
                              " (give it with --module PATH or in EUROX_MODULE)");
  }
  return path;
}

int run(int argc, char** argv) {
  CLI::App app{
      "Reads numbers written the European way (E1.234,56) through the morvanel module "
      "in the simulated host.",
      "eurox"};
  bool show_version = false;
  app.add_flag("--version", show_version, "Show the tool's and the module's version and exit");
  app.require_subcommand(0, 1);
  app.footer("Run 'eurox read --help' for the options of read.");

  CLI::App* read = app.add_subcommand("read", "Read fields, one per line, or CSV cells");
  std::int32_t width = 0;
  read_request request;
  std::string host_encoding = "WINDOWS-1252";
  std::vector<std::string> options;
  std::string module;
  bool csv = false;
  std::string delimiter = ";";
  std::vector<std::string> columns;
  bool header = false;
  std::uint64_t header_search = 100;
  std::optional<std::string> missing;
  CLI::Option* width_option =
      read->add_option("--width", width,
                       "Field width handed to the reader (default: the length of "
                       "each field in the host's encoding)")
          ->type_name("W");
  read->add_option("--decimals", request.settings.decimals, "Decimals handed to the reader")
      ->type_name("D")
      ->capture_default_str();
  read->add_flag("--check-limits", request.settings.check_limits,
                 "Ask the reader to check width and decimals against its limits");
  read->add_option("--encoding", host_encoding, "The host's current encoding")
      ->type_name("NAME")
      ->capture_default_str();
  read->add_option("--input-encoding", request.input_encoding,
                   "Encoding of the input; lines are converted into the host's encoding")
      ->type_name("NAME")
      ->capture_default_str();
  read->add_option("--option", options, "Host option, e.g. DEBUG=EURO=A4 (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  CLI::Option* module_option = read->add_option("--module", module,
                                                "The module to load (default: $EUROX_MODULE, else "
                                                "../lib/morvanel/morvanel.so beside the tool)")
                                   ->type_name("PATH");
  CLI::Option* raw_flag =
      read->add_flag("--raw", request.settings.raw, "Write STATUS VALUEBITS RESULTINFO per field");
  read->add_flag("--quiet", request.quiet, "No progress display");
  CLI::Option* strict_flag = read->add_flag(
      "--strict", request.settings.strict,
      "Refuse fields that are no plain European number before the module reads them");
  read->add_flag("--cut-long-fields", request.settings.cut_long_fields,
                 "Hand fields longer than the reader's widest to it anyway; it reads their first "
                 "bytes, as the host does");
  read->add_option("--output-decimals", request.settings.output_decimals,
                   "Write values with exactly N digits after the point")
      ->type_name("N")
      ->check(CLI::Range(0, kMostOutputDecimals));
  read->add_option("--missing", missing,
                   "Text written for a missing value and a refused field (default: \".\", in "
                   "CSV mode empty)")
      ->type_name("TEXT");
  read->add_flag("--binary", request.binary, "Read an input that looks like a binary file");
  request.jobs = default_jobs();
  read->add_option("--jobs", request.jobs,
                   "Threads that read fields; the output keeps the input's order (default: "
                   "the machine's cores)")
      ->type_name("N")
      ->check(CLI::Range(1u, kMostJobs))
      ->capture_default_str();
  CLI::Option* csv_flag = read->add_flag("--csv", csv, "Read the input as CSV");
  read->add_option("--delimiter", delimiter, "CSV field delimiter (one byte; \\t for a tab)")
      ->type_name("C")
      ->capture_default_str()
      ->needs(csv_flag);
  read->add_option("--columns", columns,
                   "CSV columns to read: a comma-separated list of 1-based numbers, or of header "
                   "names with --header; may be repeated")
      ->type_name("LIST")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->allow_extra_args(false)
      ->needs(csv_flag);
  CLI::Option* header_flag =
      read->add_flag("--header", header,
                     "The first record that holds every named column is the header; it and the "
                     "records before it pass through")
          ->needs(csv_flag);
  read->add_option("--header-search", header_search, "Records looked through for the header")
      ->type_name("N")
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000}))
      ->capture_default_str()
      ->needs(header_flag);
  strict_flag->excludes(raw_flag);
  read->add_option("FILE", request.files, "Input files; standard input when none or -")
      ->type_name("");
  read->add_flag("--version", show_version, "Show the version and exit");
  read->footer(kReadFooter);

  CLI::App* info = app.add_subcommand("info", "Show what the host learns from the module");
  std::string info_module;
  CLI::Option* info_module_option =
      info->add_option("--module", info_module, "The module to load (default as for read)")
          ->type_name("PATH");
  info->add_flag("--version", show_version, "Show the version and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return report_usage_error(e.what(), read->parsed() ? "read" : "");
  }

  std::optional<std::string> chosen_module;
  if (module_option->count() > 0) {
    chosen_module = module;
  } else if (info_module_option->count() > 0) {
    chosen_module = info_module;
  }
  if (show_version) {
    std::cout << version_text(chosen_module) << std::flush;
    return kExitOk;
  }

  try {
    if (read->parsed()) {
      if (width_option->count() > 0) {
        if (width < 0 && !request.settings.check_limits) {
          throw usage_error("--width below 0 needs --check-limits, which refuses it");
        }
        request.settings.width = width;
      }
      request.host.encoding = encoding_option("--encoding", host_encoding).id;
      request.input_encoding =
          std::string(encoding_option("--input-encoding", request.input_encoding).name);
      for (const std::string& assignment : options) {
        request.host.options.push_back(host_option(assignment));
      }
      request.module = find_module_or_say_how(chosen_module);
      request.settings.missing_text = missing.value_or(csv ? "" : ".");
      if (csv) {
        check_no_column_taken_for_a_file(argc, argv);
        request.csv = csv_settings{csv_delimiter(delimiter), header, header_search,
                                   checked_columns(columns, header)};
      }
      return run_read(request);
    }
    if (info->parsed()) {
      const module_session session(find_module_or_say_how(chosen_module), host_settings{});
      std::cout << describe_module(session.module()) << std::flush;
      return kExitOk;
    }
  } catch (const usage_error& e) {
    return report_usage_error(e.what(), read->parsed() ? "read" : "");
  }
  return report_usage_error("a command is needed: read or info", "");
}

}  // namespace
}  // namespace eurox

int main(int argc, char** argv) {
  try {
    return eurox::run(argc, argv);
  } catch (const hostsim::load_error& e) {
    eurox::print_error(e.what());
  } catch (const hostsim::host_error& e) {
    eurox::print_error(std::string("host: ") + e.what());
  } catch (const std::exception& e) {
    eurox::print_error(e.what());
  } catch (...) {
    eurox::print_error("unexpected failure");
  }
  return eurox::kExitTrouble;
}
