// The options of a call, as the Python layer hands them over (the tool's
// option names, '-' written '_'), checked by the tool's own command-line
// stage into a read_request: the same readings, defaults, limits and
// complaints as `eurox read`.
#pragma once

#include <pybind11/pybind11.h>

#include "pipeline/read_request.hpp"

namespace morvanel_python {

// `csv`: the options of read_csv (the delimiter, columns, header search and
// sign column), else those of to_numeric. Throws eurox::usage_error naming
// the tool's option, hostsim::load_error for a module that cannot be found.
eurox::read_request request_from(const pybind11::dict& options, bool csv);

}  // namespace morvanel_python
