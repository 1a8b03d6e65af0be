/*
 * Checks that status_text gives each listed code a text of its own and answers "unknown status"
 * for the two unlisted codes tried.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hostsim/status.hpp"

namespace hostsim {
namespace {

TEST(StatusText, EveryDefinedCodeHasItsOwnText) {
  // Kept by hand: a new code is checked only once it is added here.
  const status codes[] = {
      status_code::ok,
      status_code::key_not_bound,
      status_code::foreign_registry,
      status_code::bad_argument,
      status_code::service_not_offered,
      status_code::host_gone,
      status_code::out_of_memory,
      status_code::host_fault,
      status_code::unknown_encoding,
      status_code::unrepresentable,
      status_code::invalid_source,
      status_code::destination_full,
      status_code::option_not_set,
      status_code::invalid_number,
      status_code::number_out_of_range,
      status_code::number_too_long,
      status_code::width_below_minimum,
      status_code::width_above_maximum,
      status_code::decimals_below_minimum,
      status_code::decimals_above_maximum,
      status_code::misplaced_parenthesis,
      status_code::sign_without_digits,
  };
  std::set<std::string> texts;
  for (status code : codes) {
    const std::string text(status_text(code));
    EXPECT_NE(text, "unknown status") << std::hex << code;
    texts.insert(text);
  }
  // A set drops duplicates, so two codes sharing one text would make it smaller than the array.
  EXPECT_EQ(texts.size(), std::size(codes));
  // Literal numbers pin the value of a code together with its wording, which the named constants
  // above cannot do.
  EXPECT_EQ(status_text(0x80002027), "width below the reader's minimum");
  EXPECT_EQ(status_text(0x80008026), "registry key not bound");
}

TEST(StatusText, OtherCodesAreUnknown) {
  EXPECT_EQ(status_text(0x80001234), "unknown status");
  EXPECT_EQ(status_text(1), "unknown status");
}

}  // namespace
}  // namespace hostsim
