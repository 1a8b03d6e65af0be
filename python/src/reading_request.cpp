/*
 * Copies a dict of Python options into eurox::read_arguments and has make_read_request turn them
 * into the request. Options left out keep the defaults already in the arguments, and the CSV ones
 * are looked at only when `csv` is set.
 */
#include "reading_request.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <thread>

#include "cli/read_options.hpp"
#include "pipeline/worker_factory.hpp"

namespace py = pybind11;

namespace morvanel_python {
namespace {

// Leaves `into` alone when the key is absent or None, so a default must be set before the call. A
// value of the wrong type makes the cast throw.
template <typename T>
void take(const py::dict& options, const char* name, T& into) {
  if (options.contains(name) && !options[name].is_none()) {
    into = options[name].cast<T>();
  }
}

}  // namespace

eurox::read_request request_from(const py::dict& options, bool csv) {
  eurox::read_arguments arguments;
  take(options, "width", arguments.width);
  take(options, "decimals", arguments.decimals);
  take(options, "check_limits", arguments.check_limits);
  take(options, "encoding", arguments.host_encoding);
  take(options, "input_encoding", arguments.input_encoding);
  take(options, "option", arguments.options);
  take(options, "module", arguments.module);
  take(options, "cut_long_fields", arguments.cut_long_fields);
  take(options, "na", arguments.placeholders);
  take(options, "notation", arguments.notation);
  take(options, "currency", arguments.currencies);
  // No thread feeds or writes here: every core reads, each with a host of
  // its own.
  arguments.jobs =
      std::clamp(std::thread::hardware_concurrency(), 1u, eurox::worker_factory::kMostOwnHosts);
  // Comes after the default, which it replaces unclamped. hardware_concurrency may report 0, which
  // the clamp raises to 1.
  take(options, "jobs", arguments.jobs);
  std::string reading = "checked";
  take(options, "reading", reading);
  // One string sets two flags; "checked", like any other word, leaves both false.
  arguments.lenient = reading == "lenient";
  arguments.strict = reading == "strict";
  arguments.quiet = true;
  if (csv) {
    arguments.csv = true;
    take(options, "binary", arguments.binary);
    take(options, "delimiter", arguments.delimiter);
    take(options, "columns", arguments.columns);
    take(options, "header", arguments.header);
    take(options, "header_search", arguments.header_search);
    take(options, "sign_column", arguments.sign_column);
  }
  return eurox::make_read_request(arguments);
}

}  // namespace morvanel_python
