// The eurox command: reads European-style numbers through the morvanel module
// loaded into the simulated host.
//
//   eurox read [OPTIONS] [FILE...]   one output line per input line
//   eurox read --jobs N [FILE...]    the same, read on N threads
//   eurox read --csv --columns LIST  a CSV file with those columns read
//   eurox info [--module PATH]       what the host learns from the module
//
// Exit statuses: common/exit_status.hpp.
#include "cli/eurox_main.hpp"

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

constexpr char kReadFooter[] =
    R"(Every input line is one field (the LF or CRLF that ends it is not part of
it) and gives exactly one output line: the value as the shortest decimal text
that reads back to the same number, "-0" for a negative zero, "." (--missing)
for a missing value (an empty field, or a placeholder named by --na) and for
a refused field (--refused names another text). A refusal is shown on
standard error as FILE:LINE: STATUS: MEANING: FIELD (with a hint where the
cause is known), standard input being named <stdin>; each input shows its
first --max-messages refusals (20) and then how many it left out, and a run
with refusals ends with their count and the three most common reasons, with
the --na options for placeholders when they are most of them. A missing
file is reported and the other files are read. A field longer than the
reader's widest is refused (--cut-long-fields reads its first bytes, as the
host does).

Three readings. Checked (the default): the module reads every field, but a
field it would read as another number than meant is refused before it, with
why and what --lenient gives (FILE:LINE: 370.00: a '.' before two digits is
a decimal point, not a group mark; --lenient reads 37000): a '.' that is no
European group mark (370.00, -5.00, 1.5, 0.123, 31.12.2024), a ',' before a
'.' (1,234.56), more than one ',' (1,234,567), and a field without digits
that it would read as the missing value ("."). A trailing minus is a sign
(1.234,56- reads -1234.56), a euro sign or EUR after the number or EUR
before it is taken off (-123,45 EUR), and a no-break, narrow no-break or thin
space between digits counts as a blank. --lenient: the module's reading of
every field as it stands. --strict: plain European numbers only.

--raw writes STATUS VALUEBITS RESULTINFO per field instead: the status and the
8 bytes at the result in hexadecimal, result_info in decimal, for the field
as it stands (read as --lenient reads).

--csv writes the CSV input back unchanged except for the cells of the
--columns, which hold the values read, an empty cell (--missing) for a
missing value; a refused cell is written back as it stood, quotes included
(--refused writes a text instead). Messages name the line on which the
record starts. Replaced cells are unquoted unless the delimiter, a quote or
a line break is part of the text. With --header, the header is the first
record that holds every named column; the lines above it pass through.

Without --delimiter, each input's delimiter is the one of ';', ',', tab and
'|' that splits most of its first 50 records into the same number of cells
(';' on a tie; not ',' where it would cut numbers such as -5,00 in two).
With --header, a record whose count of cells differs from the header's
(empty cells at the end aside) is not read: its chosen cells are kept as
they stand and reported with both counts and the delimiter. --columns 3-
reads from column 3 to the last. --sign-column 'Soll/Haben=S' negates the
values of a record whose Soll/Haben cell is S; an amount signed itself there
is kept and reported.

--jobs N reads a large input in chunks of whole lines or CSV records (cut
at line breaks outside quotes) on N threads and writes the output and the
messages in input order, byte for byte as --jobs 1 does.

gzip and zstd input is known by its magic bytes, whatever the file is
called, and read as the text it holds, every member or frame one after the
other; data that is damaged or cut short ends that input where it is found,
with the compressed byte offset.

A CSV quote that the input ends inside of is reported with the line on
which it opened; from it on the input passes through unread.
)";

// The footer of `read --help`: what the options do together, then the exit
// statuses.
std::string read_footer() {
  std::string footer = kReadFooter;
  footer.append("\n\nExit status:");
  for (const exit_status_meaning& status : kExitStatuses) {
    footer.append("\n  ").append(std::to_string(status.status)).append("  ").append(status.meaning);
  }
  return footer;
}

int report_usage_error(std::string_view text, std::string_view command) {
  print_error(text);
  write_stderr("Try 'eurox " + std::string(command) + (command.empty() ? "" : " ") +
               "--help' for more information.\n");
  return kExitTrouble;
}

// Whether `name` ("--name") is an option of `app` or of one of its commands
// that takes a value.
bool takes_a_value(const CLI::App& app, const std::string& name) {
  if (const CLI::Option* option = app.get_option_no_throw(name)) {
    return option->get_expected_min() > 0;
  }
  for (const CLI::App* command : app.get_subcommands({})) {
    if (takes_a_value(*command, name)) {
      return true;
    }
  }
  return false;
}

// "--name=" gives the option an empty text. The parser takes it for a bare
// "--name", which then takes the next argument for its value: "--refused=
// a.csv" would read standard input with "a.csv" for the text. Such an
// argument is handed over as "--name" and "" instead; after "--" nothing is
// an option.
std::vector<std::string> with_empty_values_apart(int argc, char** argv, const CLI::App& app) {
  std::vector<std::string> arguments;
  bool options_over = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    options_over = options_over || (i > 0 && argument == "--");
    if (i > 0 && !options_over && argument.size() > 3 && argument.starts_with("--") &&
        argument.back() == '=' && argument.find('=') == argument.size() - 1) {
      std::string name(argument.substr(0, argument.size() - 1));
      if (takes_a_value(app, name)) {
        arguments.push_back(std::move(name));
        arguments.emplace_back();
        continue;
      }
    }
    arguments.emplace_back(argument);
  }
  return arguments;
}

int run(int argc, char** argv) {
  CLI::App app{
      "Reads numbers written the European way (E1.234,56) through the morvanel module "
      "in the simulated host.",
      "eurox"};
  // Options are GNU style on every system: a Windows name such as /data/a.csv
  // is a file, not an option.
  app.allow_windows_style_options(false);
  bool show_version = false;
  app.add_flag("--version", show_version, "Show the tool's and the module's version and exit");
  app.require_subcommand(0, 1);
  app.footer("Run 'eurox read --help' for the options of read.");

  CLI::App* read = app.add_subcommand("read", "Read fields, one per line, or CSV cells");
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

  std::vector<std::string> arguments_apart = with_empty_values_apart(argc, argv, app);
  std::vector<char*> argument_pointers;
  for (std::string& argument : arguments_apart) {
    argument_pointers.push_back(argument.data());
  }
  try {
    app.parse(static_cast<int>(argument_pointers.size()), argument_pointers.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return report_usage_error(e.what(), read->parsed() ? "read" : "");
  }

  std::optional<std::string> chosen_module = arguments.module;
  if (info_module_option->count() > 0) {
    chosen_module = info_module;
  }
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
  return report_usage_error("a command is needed: read or info", "");
}

}  // namespace

int eurox_main(int argc, char** argv) noexcept {
  try {
    program_start start(argc, argv);
    return run(start.argc(), start.argv());
  } catch (const std::bad_alloc&) {
    // Whatever was written is whole records: a chunk's output goes out up to
    // the record it stopped in, and nothing after it.
    print_error("out of memory");
  } catch (const hostsim::load_error& e) {
    print_error(e.what());
  } catch (const hostsim::host_error& e) {
    print_error(std::string("host: ") + e.what());
  } catch (const std::exception& e) {
    print_error(e.what());
  } catch (...) {
    print_error("unexpected failure");
  }
  return kExitTrouble;
}

}  // namespace eurox
