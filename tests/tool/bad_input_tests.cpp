// Files and modules that cannot be read: each gets a message naming it, the
// documented exit status, and every readable line still its output line.
#include <sys/stat.h>
#include <unistd.h>

#include "run_eurox.hpp"
#include "tool_case.hpp"

namespace eurox_test {
namespace {

// GoogleTest builds a new fixture for each test, so each one has a scratch_dir object of its own.
class BadInput : public ::testing::Test {
 protected:
  // The link's target is its own path, so resolving it never reaches a file and opening it fails
  // with ELOOP.
  std::string symlink_loop(const std::string& name) const {
    const std::string path = dir_.path() + "/" + name;
    EXPECT_EQ(symlink(path.c_str(), path.c_str()), 0);
    return path;
  }

  scratch_dir dir_;
};

TEST_F(BadInput, FileThatCannotBeOpenedIsNamed) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permission bits do not stop root";
  }
  const std::string locked = dir_.write("locked.txt", "1\n");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // The readable file follows the locked one, so its "2" in the output shows that the run goes on
  // after a failed open, while the exit status still ends as 2.
  const std::string last = dir_.write("last.txt", "2\n");
  const run_result r = run_eurox({"read", locked, last});
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(r.err, "eurox: " + locked + ": Permission denied\n");
  EXPECT_EQ(r.exit_status, 2);
}

TEST_F(BadInput, FileWhoseReadFailsIsNamedAndTheOthersAreRead) {
  // Opening succeeds; reading at offset 0 fails.
  const std::string failing = "/proc/self/mem";
  const std::string last = dir_.write("last.txt", "2\n");
  const run_result r = run_eurox({"read", failing, last});
  EXPECT_EQ(r.out, "2\n");
  EXPECT_NE(r.err.find(failing), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 2);
}

TEST_F(BadInput, InputThatIsASymlinkLoopIsNamed) {
  const std::string loop = symlink_loop("loop.txt");
  const run_result r = run_eurox({"read", loop}, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "eurox: " + loop + ": Too many levels of symbolic links\n");
  EXPECT_EQ(r.exit_status, 2);
}

TEST_F(BadInput, ModuleThatIsASymlinkLoopIsNamed) {
  const std::string loop = symlink_loop("morvanel.so");
  // Standard input holds a readable record, so the empty output shows that nothing is written when
  // the module fails.
  const run_result r = run_eurox({"read", "--module", loop}, "1\n");
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(loop), std::string::npos) << r.err;
  // The usual C++ runtime message for an uncaught exception contains this word.
  EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 2);
}

}  // namespace
}  // namespace eurox_test
