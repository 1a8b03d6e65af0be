// Where the tool looks for its module: what it is given, else EUROX_MODULE,
// else beside the tool as its own location says; never the current
// directory, and a question for --module or EUROX_MODULE when it cannot tell
// where it is.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "field/module_path.hpp"

namespace {

using eurox::find_module;
using eurox::module_location;

TEST(ModulePath, WithoutItsOwnPlaceTheToolAsks) {
  const module_location found =
      find_module(std::nullopt, nullptr, std::nullopt, "/proc/self/exe: No such file or directory");
  EXPECT_EQ(found.path, "");
  EXPECT_EQ(found.why_not,
            "cannot tell where the tool itself is (/proc/self/exe: No such file or directory), so "
            "not where its module is: give it with --module PATH or in EUROX_MODULE");
  // Not even when the current directory holds a module.
  EXPECT_EQ(find_module(std::nullopt, "", std::nullopt).path, "");
}

TEST(ModulePath, GivenBeforeTheEnvironmentBeforeTheToolsPlace) {
  const std::filesystem::path tool = "/opt/eurox/bin";
  EXPECT_EQ(find_module(std::string("/m/given.so"), "/m/env.so", tool).path, "/m/given.so");
  EXPECT_EQ(find_module(std::nullopt, "/m/env.so", std::nullopt).path, "/m/env.so");
  // Nothing there: the first place, so that the load error names it.
  EXPECT_EQ(find_module(std::nullopt, "", tool).path, "/opt/eurox/lib/morvanel/morvanel.so");
}

TEST(ModulePath, FindsTheModuleBesideTheTool) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("eurox-module-path-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "lib/morvanel");
  std::ofstream(root / "lib/morvanel/morvanel.so") << "x";
  EXPECT_EQ(find_module(std::nullopt, nullptr, root / "bin").path,
            (root / "lib/morvanel/morvanel.so").string());
  std::filesystem::remove_all(root);
}

}  // namespace
