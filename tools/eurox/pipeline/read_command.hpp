// `eurox read`: every input file (or standard input) through the module's
// reader, line by line or, in the CSV mode, cell by cell.
#pragma once

#include "pipeline/read_request.hpp"

namespace eurox {

// Runs the command and returns the exit status. A file that cannot be opened
// or read, or is refused as a whole, is reported and the run goes on with the
// next one. Throws hostsim::load_error or hostsim::host_error when the module
// cannot be set up.
int run_read(const read_request& request);

}  // namespace eurox
