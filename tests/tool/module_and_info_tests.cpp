// Finding and loading the module, `eurox info`, --version, --help and the
// command line's own errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "run_eurox.hpp"

namespace eurox_test {
namespace {

// Runs of blanks as one blank, so that column alignment does not matter.
std::string squashed(const std::string& text) {
  return std::regex_replace(text, std::regex(" +"), " ");
}

struct bad_module_case {
  std::string name;
  std::string path;
};

void PrintTo(const bad_module_case& c, std::ostream* os) {
  *os << c.name;
}

class BadModule : public ::testing::TestWithParam<bad_module_case> {};

TEST_P(BadModule, IsNamedAndExitsWithTwo) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"read", "--module", GetParam().path},
        std::vector<std::string>{"info", "--module", GetParam().path}}) {
    const run_result r = run_eurox(args, "5\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("eurox: ")) << r.err;
    EXPECT_NE(r.err.find(GetParam().path), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_status, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BadModule,
    ::testing::Values(bad_module_case{"Missing", "/nonexistent/morvanel.so"},
                      bad_module_case{"NotASharedObject", source_path("examples/amounts.txt")},
                      bad_module_case{"ForeignLibrary", FOREIGN_MODULE_PATH},
                      bad_module_case{"WithoutImageMarker", MARKERLESS_MODULE_PATH}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ModuleLookup, EnvironmentIsUsedWithoutModuleOption) {
  const run_result r = run_eurox({"read"}, "5\n", {"EUROX_MODULE=/nonexistent/env.so"});
  EXPECT_NE(r.err.find("/nonexistent/env.so"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 2);
}

TEST(ModuleLookup, ModuleOptionWinsOverEnvironment) {
  const run_result r = run_eurox({"read", "--module", MORVANEL_MODULE_PATH}, "5\n",
                                 {"EUROX_MODULE=/nonexistent/env.so"});
  EXPECT_EQ(r.out, "5\n");
  EXPECT_EQ(r.exit_status, 0);
}

TEST(ModuleLookup, ModuleBesideTheToolByDefault) {
  const run_result r = run_eurox({"read"}, "€5\n");
  EXPECT_EQ(r.out, "5\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 0);
}

TEST(Info, DecodesWhatTheHostLearns) {
  const run_result r = run_eurox({"info"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string out = squashed(r.out);
  for (const char* part : {
           "\nimage_info\n",
           " marker \"ZNQ_Image_Information=\"\n",
           " signature 0xB0BDEBED\n",
           " layout value 8\n",
           " level \"001\"\n",
           "\nmodule descriptor\n",
           " lead bytes 00 00 FF FF\n",
           " size a 0x00000400 (1024)\n",
           " name \"morvanel\"\n",
           " query entry present\n",
           " tail value 0x0000000F (15)\n",
           "\nreaders: 1\n",
           " name \"@EUROX\"\n",
           " width 1 to 32\n",
           " decimals 0 to 31\n",
           " type code 6\n",
           "\nversion record\n",
           " marker \"ZNQ_VERSION_HOTFIX_NUMBER=\"\n value area 39 characters, blank\n",
           " marker \"VERCON_IMAGE_DESCRIPTION=\"\n value area 40 characters, blank\n",
           " 10 separator \"::\"\n",
       }) {
    EXPECT_NE(out.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << r.out;
  }
  EXPECT_TRUE(std::regex_search(out, std::regex(" release \"\\d\\.\\d\\d\"\n"))) << r.out;
  EXPECT_TRUE(std::regex_search(
      out, std::regex(" maintenance id \"\\d\\.\\d\\d\\.\\d\\d[A-Z]\\d[A-Z]\\d{6}\"\n")))
      << r.out;
  EXPECT_TRUE(
      std::regex_search(out, std::regex(" build date \"[A-Z][a-z]{2} [1-3]?\\d \\d{4}\"\n")))
      << r.out;
  EXPECT_TRUE(std::regex_search(
      out, std::regex(" 3 build time \\d+ \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\\)\n")))
      << r.out;
}

TEST(Version, NamesToolAndModule) {
  const run_result r = run_eurox({"--version"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(std::regex_match(
      r.out,
      std::regex("eurox \\(morvanel\\) \\d+\\.\\d+\\.\\d+\nmodule .*morvanel\\.(so|dll): release "
                 "\\d\\.\\d\\d, maintenance \\d\\.\\d\\d\\.\\d\\d[A-Z]\\d[A-Z]\\d{6}\n")))
      << r.out;
}

TEST(Version, DoesNotFailWithoutModule) {
  const run_result r = run_eurox({"read", "--version"}, "", {"EUROX_MODULE=/nonexistent/env.so"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(r.out.starts_with("eurox (morvanel) ")) << r.out;
  EXPECT_NE(r.out.find("module not loaded: "), std::string::npos) << r.out;
}

TEST(Help, GoesToStandardOutput) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"read", "--help"},
        std::vector<std::string>{"info", "--help"}}) {
    const run_result r = run_eurox(args);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Usage: eurox"), std::string::npos) << r.out;
  }
}

TEST(Usage, ErrorsGoToStandardErrorWithStatusTwo) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"read", "--bogus"},
        std::vector<std::string>{"frobnicate"}, std::vector<std::string>{"read", "--width", "x"}}) {
    const run_result r = run_eurox(args, "5\n");
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("eurox: ")) << r.err;
  }
}

}  // namespace
}  // namespace eurox_test
