// The eurox command: reads European-style numbers through the morvanel module
// loaded into the simulated host.
//
//   eurox read [OPTIONS] [FILE...]   one output line per input line
//   eurox read --jobs N [FILE...]    the same, read on N threads
//   eurox read --csv --columns LIST  a CSV file with those columns read
//   eurox info [--module PATH]       what the host learns from the module
//
// Exit statuses: common/exit_status.hpp.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "cli/info_printer.hpp"
#include "cli/read_options.hpp"
#include "cli/version_text.hpp"
#include "common/exit_status.hpp"
#include "common/platform_io.hpp"
#include "common/tool_error.hpp"
#include "field/module_session.hpp"
#include "hostsim/module_loader.hpp"
#include "output/messages.hpp"
#include "pipeline/read_command.hpp"

namespace eurox {
namespace {

// Some defaults named here are set in make_read_request, such as "." for --missing, so a change
// there has to be repeated in this text.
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
)";

// The footer of `read --help`: what the options do together, then the exit
// statuses.
std::string read_footer() {
  std::string footer = kReadFooter;
  footer.append("\n\nExit status:");
  // The list is built from the table, so a status added to kExitStatuses appears in the help
  // without a change here.
  for (const exit_status_meaning& status : kExitStatuses) {
    footer.append("\n  ").append(std::to_string(status.status)).append("  ").append(status.meaning);
  }
  return footer;
}

// Prints the message and a pointer to the right help: "read" gives 'eurox read --help', an empty
// command gives 'eurox --help'. It returns the status so that callers can return its result
// directly.
int report_usage_error(std::string_view text, std::string_view command) {
  print_error(text);
  write_stderr("Try 'eurox " + std::string(command) + (command.empty() ? "" : " ") +
               "--help' for more information.\n");
  return kExitTrouble;
}

// Declares the options, parses, answers --version and then runs the chosen command. Usage errors
// are reported here with a help hint; other failures of the commands travel on to main.
int run(int argc, char** argv) {
  CLI::App app{
      "Reads numbers written the European way (E1.234,56) through the morvanel module "
      "in the simulated host.",
      "eurox"};
  // Options are GNU style on every system: a Windows name such as /data/a.csv
  // is a file, not an option.
  app.allow_windows_style_options(false);
  // One variable serves three flags, so --version works before a command as well as after read or
  // info.
  bool show_version = false;
  app.add_flag("--version", show_version, "Show the tool's and the module's version and exit");
  // No command is accepted at this point so that `eurox --version` parses; a command that is
  // really missing is reported at the end of run.
  app.require_subcommand(0, 1);
  app.footer("Run 'eurox read --help' for the options of read.");

  CLI::App* read = app.add_subcommand("read", "Read fields, one per line, or CSV cells");
  // The parser writes into this object through references, so it must stay in place until parsing
  // is done.
  read_arguments arguments;
  add_read_options(*read, arguments);
  read->add_flag("--version", show_version, "Show the version and exit");
  read->footer(read_footer());

  CLI::App* info = app.add_subcommand("info", "Show what the host learns from the module");
  std::string info_module;
  CLI::Option* info_module_option =
      info->add_option("--module", info_module, "The module to load (default as for read)")
          ->type_name("PATH");
  info->add_flag("--version", show_version, "Show the version and exit");

  // CLI11 delivers a request for help as an exception derived from ParseError. The two help
  // handlers must therefore come first, or --help would be reported as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return report_usage_error(e.what(), read->parsed() ? "read" : "");
  }

  std::optional<std::string> chosen_module = arguments.module;
  // At most one command is parsed, so the two --module options cannot compete. Counting
  // occurrences, rather than testing for an empty string, keeps `--module ""` distinct from no
  // option.
  if (info_module_option->count() > 0) {
    chosen_module = info_module;
  }
  // Answered before make_read_request, so the other read options are not checked any further and
  // no input is read.
  if (show_version) {
    std::cout << version_text(chosen_module) << std::flush;
    return kExitOk;
  }

  try {
    if (read->parsed()) {
      return run_read(make_read_request(arguments));
    }
    if (info->parsed()) {
      const module_session session(existing_module(chosen_module), host_settings{},
                                   report_host_failure);
      std::cout << describe_module(session.module()) << std::flush;
      return kExitOk;
    }
  } catch (const usage_error& e) {
    return report_usage_error(e.what(), read->parsed() ? "read" : "");
  }
  // Reached only when neither command was given, since both branches above return.
  return report_usage_error("a command is needed: read or info", "");
}

}  // namespace
}  // namespace eurox

// The first matching handler wins, so the specific errors stand before std::exception, and the
// last one takes whatever is not a standard exception. All of them print one message and fall
// through to the same status. `start` owns the argument view that run uses and outlives the call.
int main(int argc, char** argv) {
  try {
    eurox::program_start start(argc, argv);
    return eurox::run(start.argc(), start.argv());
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
