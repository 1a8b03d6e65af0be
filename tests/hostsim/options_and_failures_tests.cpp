// get_option over the options the program sets, and report_failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"

namespace hostsim {
namespace {

// The two nulls act differently: a null value_set skips set_option, while a null asked is handed
// to get_option as the name. A null expected_value demands a null return, whereas "" demands a
// non-null pointer to an empty string.
struct OptionCase {
  const char* what;
  const char* value_set;  // DEBUG is set to this; null: not set
  bool cleared;           // DEBUG cleared again after setting
  const char* asked;
  status expected_status;
  const char* expected_value;  // null: no value
};

TEST(GetOption, WritesTheStatusAndYieldsTheValueOfAnOptionSet) {
  const OptionCase cases[] = {
      {"set", "EURO=A4", false, "DEBUG", status_code::ok, "EURO=A4"},
      {"empty value is a value", "", false, "DEBUG", status_code::ok, ""},
      {"names match exactly", "x", false, "debug", status_code::option_not_set, nullptr},
      {"cleared", "x", true, "DEBUG", status_code::option_not_set, nullptr},
      {"null name", nullptr, false, nullptr, status_code::bad_argument, nullptr},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    host h;
    if (c.value_set != nullptr) {
      h.set_option("DEBUG", c.value_set);
    }
    if (c.cleared) {
      h.clear_option("DEBUG");
    }
    // A nonzero start value: if get_option left the status unwritten on success, a leftover zero
    // could pass for ok.
    status option_status = 0x12345678;
    const char* value = h.services().get_option(c.asked, &option_status);
    EXPECT_EQ(option_status, c.expected_status);
    if (c.expected_value == nullptr) {
      EXPECT_EQ(value, nullptr);
    } else {
      ASSERT_NE(value, nullptr);
      EXPECT_STREQ(value, c.expected_value);
    }
  }
}

TEST(ReportFailure, ReportsAreKeptInOrderAndPassedToTheCallback) {
  host h;
  std::vector<failure_report> seen;
  // The callback holds seen by reference, so no report may be raised once seen is gone.
  h.on_failure([&seen](const failure_report& r) { seen.push_back(r); });
  h.services().report_failure(1016, 0);
  // The detail repeats the first report's code, so swapping code and detail, or the two reports,
  // would show in the checks below.
  h.services().report_failure(7, 1016);
  const auto failures = h.controls().failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].code, 1016);
  EXPECT_EQ(failures[0].detail, 0);
  EXPECT_EQ(failures[1].code, 7);
  EXPECT_EQ(failures[1].detail, 1016);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].code, 7);
  EXPECT_EQ(seen[1].detail, 1016);
  // Clearing empties the list the host keeps; seen holds copies of its own.
  h.controls().clear_failures();
  EXPECT_TRUE(h.controls().failures().empty());
}

}  // namespace
}  // namespace hostsim
