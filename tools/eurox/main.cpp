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
// loaded, or a file that cannot be opened or read.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/encodings.hpp"
#include "hostsim/module_loader.hpp"
#include "info_printer.hpp"
#include "messages.hpp"
#include "module_path.hpp"
#include "module_session.hpp"
#include "read_command.hpp"
#include "version_text.hpp"

namespace eurox {
namespace {

// A mistake on the command line: reported with a pointer to --help.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr char kReadFooter[] =
    R"(Every input line is one field (the LF or CRLF that ends it is not part of
it) and gives exactly one output line: the value as the shortest decimal text
that reads back to the same number, "-0" for a negative zero, "." for the
host's missing value and for a field that was refused. A refusal is shown on
standard error as FILE:LINE: STATUS: MEANING: FIELD, standard input being
named <stdin>. A missing file is reported and the other files are read.

--raw writes STATUS VALUEBITS RESULTINFO per field instead: the status and the
8 bytes at the result in hexadecimal, result_info in decimal.

--csv writes the CSV input back unchanged except for the cells of the
--columns, which hold the values read; their messages name the line on which
the record starts. Replaced cells are unquoted unless the delimiter or a
quote is part of the text.

--jobs N reads a large input in chunks of whole lines or CSV records (cut
at line breaks outside quotes) on N threads and writes the output and the
messages in input order, byte for byte as --jobs 1 does.

Exit status: 0 every field read, 1 a field refused or not convertible,
2 usage error, module or file that cannot be opened or loaded.)";

// Both encoding options take the host's names and aliases, in any case.
const hostsim::encoding& encoding_option(std::string_view option, const std::string& name) {
  // Looked up before any input is opened, so an unknown name ends as a usage error that lists the
  // known ones.
  const hostsim::encoding* known = hostsim::find_encoding(name);
  if (known == nullptr) {
    throw usage_error(std::string(option) + ": unknown encoding \"" + name +
                      "\" (known: " + hostsim::known_encoding_names() + ")");
  }
  return *known;
}

// Splits at the first equals sign only, so DEBUG=EURO=A4 gives the name DEBUG and the value
// EURO=A4. An empty value (NAME=) is accepted, an empty name (=VALUE) is not.
std::pair<std::string, std::string> host_option(const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw usage_error("--option wants NAME=VALUE, not " + assignment);
  }
  return {assignment.substr(0, equals), assignment.substr(equals + 1)};
}

// The tab can be named by a backslash and a t, two characters as the shell passes them on, or by
// the word tab, so nobody has to type a real one.
char csv_delimiter(const std::string& text) {
  if (text == "\\t" || text == "tab") {
    return '\t';
  }
  // The size test turns away an empty text and also a single character that takes several bytes,
  // such as a section sign in UTF-8. A quote or line break would be confused with the CSV syntax
  // itself.
  if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') {
    throw usage_error("--delimiter wants one byte other than a quote or a line break, not \"" +
                      text + "\"");
  }
  return text[0];
}

// Checks what can be known before the input is read. With --header a token may be a name, which
// only the first record can confirm, so it passes here; without it, "price" is refused at once.
void check_columns(const std::vector<std::string>& columns, bool header) {
  if (columns.empty()) {
    throw usage_error("--csv needs --columns");
  }
  for (const std::string& token : columns) {
    if (!header && !column_number(token)) {
      throw usage_error("column \"" + token +
                        "\" is no column number from 1 (names need --header)");
    }
  }
}

// Bounds the threads, and so the chunks in flight (two per thread).
constexpr unsigned kMostJobs = 1024;

// hardware_concurrency() may return 0 when the count is unknown, which becomes 1; 2000 cores
// become 1024. The result therefore stays in the range that --jobs accepts, which matters because
// the range check on the option applies to values given, not to this default.
unsigned default_jobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores < 1 ? 1 : (cores > kMostJobs ? kMostJobs : cores);
}

// Returns the exit status so that callers can report and leave in one statement.
int report_usage_error(std::string_view text) {
  print_error(text);
  write_stderr("Try 'eurox --help' for more information.\n");
  return kExitTrouble;
}

// Declares the options, parses, then turns the result into a read_request or a module description.
// Options that need no conversion are bound straight to fields of request; the others land in
// locals first and are checked after parsing. Those locals must outlive app.parse(), which writes
// through the references.
int run(int argc, char** argv) {
  CLI::App app{
      "Reads numbers written the European way (E1.234,56) through the morvanel module "
      "in the simulated host.",
      "eurox"};
  bool show_version = false;
  app.add_flag("--version", show_version, "Show the tool's and the module's version and exit");
  // Zero subcommands must parse too, or "eurox --version" alone would be an error; a missing
  // command is caught at the end of this function instead.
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
  // Kept so that count() can tell a width given, even 0, from none, which leaves the width to each
  // field's length.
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
  // Without allow_extra_args(false) a vector option would go on taking arguments, and the FILE
  // after "--option A=B" would be swallowed as another assignment.
  read->add_option("--option", options, "Host option, e.g. DEBUG=EURO=A4 (repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  CLI::Option* module_option = read->add_option("--module", module,
                                                "The module to load (default: $EUROX_MODULE, else "
                                                "../lib/morvanel/morvanel.so beside the tool)")
                                   ->type_name("PATH");
  read->add_flag("--raw", request.settings.raw, "Write STATUS VALUEBITS RESULTINFO per field");
  read->add_flag("--quiet", request.quiet, "No progress display");
  // Set before the option is added, because capture_default_str() records the value at that moment
  // for the help text.
  request.jobs = default_jobs();
  read->add_option("--jobs", request.jobs,
                   "Threads that read fields; the output keeps the input's order (default: "
                   "the machine's cores)")
      ->type_name("N")
      ->check(CLI::Range(1u, kMostJobs))
      ->capture_default_str();
  // The pointer lets the CSV options below declare that they need this flag; using one without
  // --csv is then a parse error.
  CLI::Option* csv_flag = read->add_flag("--csv", csv, "Read the input as CSV");
  read->add_option("--delimiter", delimiter, "CSV field delimiter (one byte; \\t for a tab)")
      ->type_name("C")
      ->capture_default_str()
      ->needs(csv_flag);
  // The comma splits "1,3" into two tokens, while a file name that follows the list still goes to
  // FILE.
  read->add_option("--columns", columns,
                   "CSV columns to read: 1-based numbers, or header names with --header")
      ->delimiter(',')
      ->type_name("LIST")
      ->allow_extra_args(false)
      ->needs(csv_flag);
  read->add_flag("--header", header, "The first CSV record names the columns; it passes through")
      ->needs(csv_flag);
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
    // The help requests are exceptions derived from ParseError, so their handlers must stand
    // before it; otherwise --help would be reported as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return report_usage_error(e.what());
  }

  // At most one subcommand is parsed, so at most one of the two --module options counts. Left
  // empty, the choice falls to the default search.
  std::optional<std::string> chosen_module;
  if (module_option->count() > 0) {
    chosen_module = module;
  } else if (info_module_option->count() > 0) {
    chosen_module = info_module;
  }
  // Comes before the checks below, so the version is shown without a command and even when, say,
  // the encoding named is unknown.
  if (show_version) {
    std::cout << version_text(chosen_module) << std::flush;
    return kExitOk;
  }

  try {
    if (read->parsed()) {
      if (width_option->count() > 0) {
        // A negative width is let through only with --check-limits, where the reader itself
        // refuses it; --width -1 alone ends here as a usage error.
        if (width < 0 && !request.settings.check_limits) {
          throw usage_error("--width below 0 needs --check-limits, which refuses it");
        }
        request.settings.width = width;
      }
      request.host.encoding = encoding_option("--encoding", host_encoding).id;
      // Replaces an alias or other spelling typed by the user with the name in the host's table,
      // so later code sees one form.
      request.input_encoding =
          std::string(encoding_option("--input-encoding", request.input_encoding).name);
      for (const std::string& assignment : options) {
        request.host.options.push_back(host_option(assignment));
      }
      request.module = chosen_module;
      // Without --csv, request.csv is left as it was and the delimiter is not looked at.
      if (csv) {
        check_columns(columns, header);
        request.csv = csv_settings{csv_delimiter(delimiter), header, columns};
      }
      return run_read(request);
    }
    if (info->parsed()) {
      // The module is loaded with default host settings, as info takes no encoding or host
      // options.
      const module_session session(find_module(chosen_module), host_settings{});
      std::cout << describe_module(session.module()) << std::flush;
      return kExitOk;
    }
  } catch (const usage_error& e) {
    // Only these two kinds of exception get the pointer to --help. A failure to load or read is no
    // mistake in usage and passes through to main().
    return report_usage_error(e.what());
  } catch (const std::invalid_argument& e) {
    return report_usage_error(e.what());
  }
  // Reached only when no subcommand was parsed, since both branches above return.
  return report_usage_error("a command is needed: read or info");
}

}  // namespace
}  // namespace eurox

// Last stop for whatever run() lets out: each handler prints a message and falls through to the
// shared trouble status. The hostsim types are caught ahead of std::exception so that host errors
// keep their "host: " prefix.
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
