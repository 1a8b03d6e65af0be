// get_option over the options the program sets, and report_failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/host.hpp"

namespace hostsim {
namespace {

TEST(GetOption, SetOptionYieldsStatusZeroAndItsValue) {
  host h;
  h.set_option("DEBUG", "EURO=A4");
  status option_status = 0xFFFFFFFF;
  const char* value = h.services().get_option("DEBUG", &option_status);
  EXPECT_EQ(option_status, 0u);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "EURO=A4");
}

TEST(GetOption, MissingOptionYieldsAStatusAndNull) {
  host h;
  h.set_option("DEBUG", "x");
  status option_status = 0;
  EXPECT_EQ(h.services().get_option("debug", &option_status), nullptr);
  EXPECT_EQ(option_status, status_code::option_not_set);
  h.clear_option("DEBUG");
  option_status = 0;
  EXPECT_EQ(h.services().get_option("DEBUG", &option_status), nullptr);
  EXPECT_EQ(option_status, status_code::option_not_set);
}

TEST(GetOption, EmptyValueIsAValue) {
  host h;
  h.set_option("DEBUG", "");
  status option_status = 1;
  const char* value = h.services().get_option("DEBUG", &option_status);
  EXPECT_EQ(option_status, 0u);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "");
}

TEST(GetOption, NullNameIsRefused) {
  host h;
  status option_status = 0;
  EXPECT_EQ(h.services().get_option(nullptr, &option_status), nullptr);
  EXPECT_EQ(option_status, status_code::bad_argument);
}

TEST(ReportFailure, ReportsAreKeptInOrderAndPassedToTheCallback) {
  host h;
  std::vector<failure_report> seen;
  h.on_failure([&seen](const failure_report& r) { seen.push_back(r); });
  h.services().report_failure(1016, 0);
  h.services().report_failure(1016, 1016);
  const auto failures = h.failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].code, 1016);
  EXPECT_EQ(failures[0].detail, 0);
  EXPECT_EQ(failures[1].detail, 1016);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].detail, 1016);
  h.clear_failures();
  EXPECT_TRUE(h.failures().empty());
}

}  // namespace
}  // namespace hostsim
