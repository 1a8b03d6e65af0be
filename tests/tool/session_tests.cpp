// The tool's host session in process: what the module reports through the
// host's report_failure reaches standard error.
#include <gtest/gtest.h>

#include "field/module_session.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "output/messages.hpp"

namespace {

TEST(ModuleSession, FailureReportIsShownOnStandardError) {
  eurox::module_session session(MORVANEL_MODULE_PATH, eurox::host_settings{},
                                eurox::report_host_failure);
  // The name list of the reader query is the next block the module asks for.
  session.host().controls().host_allocator().fail_nth(1);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(session.eurox_routine(), hostsim::load_error);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "eurox: host failure report: code 1016, detail 0 (an allocation yielded no memory)\n");
}

TEST(ModuleSession, ReaderIsFoundWhenNothingFails) {
  const eurox::module_session session(MORVANEL_MODULE_PATH, eurox::host_settings{});
  EXPECT_NE(session.eurox_routine(), nullptr);
}

}  // namespace
