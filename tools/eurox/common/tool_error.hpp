// The tool's own errors, apart from whatever a library may throw: a mistake
// on the command line, and an input refused as a whole. Anything else that
// reaches main is a failure of the tool or its host, not the user's.
#pragma once

#include <stdexcept>

namespace eurox {

class tool_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reported with a pointer to `eurox read --help`; exit status 2.
class usage_error : public tool_error {
 public:
  using tool_error::tool_error;
};

// An input that cannot be read at all (a header not found, a UTF-16 byte
// order mark, a binary file): reported with its name, exit status 2, and the
// run goes on with the next input.
class input_error : public tool_error {
 public:
  using tool_error::tool_error;
};

}  // namespace eurox
