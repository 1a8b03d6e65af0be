// One run of `eurox read` given as data: arguments, standard input, and what
// is expected on standard output, on standard error and as exit status.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "run_eurox.hpp"

namespace eurox_test {

struct tool_case {
  tool_case(std::string case_name, std::vector<std::string> case_args, std::string stdin_bytes,
            std::string expected_out, std::string expected_err = {}, int expected_exit = 0,
            bool err_is_part = false)
      : name(std::move(case_name)),
        args(std::move(case_args)),
        input(std::move(stdin_bytes)),
        out(std::move(expected_out)),
        err(std::move(expected_err)),
        exit_status(expected_exit),
        err_part(err_is_part) {}

  std::string name;
  std::vector<std::string> args;  // after "read"
  std::string input;
  std::string out;
  std::string err;  // exact, unless err_part is set
  int exit_status = 0;
  bool err_part = false;  // err need only occur somewhere in standard error
};

inline void PrintTo(const tool_case& c, std::ostream* os) {
  *os << c.name;
}

inline void expect_run(const tool_case& c) {
  std::vector<std::string> args{"read"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const run_result r = run_eurox(args, c.input);
  EXPECT_EQ(r.out, c.out);
  if (c.err_part) {
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  } else {
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(r.exit_status, c.exit_status);
}

}  // namespace eurox_test
