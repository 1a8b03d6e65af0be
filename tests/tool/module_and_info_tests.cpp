// Finding and loading the module, `eurox info`, --version, --help and the
// command line's own errors.
#ifndef _WIN32
#include <elf.h>
#include <link.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "run_eurox.hpp"

namespace eurox_test {
namespace {

// Runs of blanks as one blank, so that column alignment does not matter.
std::string squashed(const std::string& text) {
  // Only blanks are joined. Line feeds stay, so a caller can still pin a text to the start or end
  // of a line with "\n".
  return std::regex_replace(text, std::regex(" +"), " ");
}

// `name` also becomes the last part of the test's name, where GoogleTest takes only letters,
// digits and underscores, and no name twice.
struct bad_module_case {
  std::string name;
  std::string path;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `bad_module_case`. Without it a failure would show the parameter as raw bytes.
void PrintTo(const bad_module_case& c, std::ostream* os) {
  *os << c.name;
}

class BadModule : public ::testing::TestWithParam<bad_module_case> {};

// Both commands must refuse the same path in the same way. `read` is given a line it could answer,
// so the empty output shows that nothing is read before the module is refused.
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

// Copies of the real module, damaged the ways a download, a full disk or a
// wrong build damage one. The loader would map the missing bytes of a cut
// file and the process die of SIGBUS at their first touch, or name a foreign
// file with an errno of its own.
struct damaged_module {
  // Names the scratch file as well as the trace, so two cases must not share one.
  std::string name;
  std::string bytes;
  // Compared as part of the whole error text, so a change to the tool's wording has to be made
  // here too.
  std::string reason;  // after "eurox: PATH: "
};

#ifdef _WIN32
constexpr char kModuleSuffix[] = ".dll";

std::vector<damaged_module> damaged_modules(const std::string& module) {
  const std::string reason =
      "the module is not a valid DLL for this system (cut short or built for another "
      "architecture)";
  return {
      {"CutInItsHeaders", module.substr(0, 512), reason},
      {"CutInItsSections", module.substr(0, module.size() / 2), reason},
      {"NotALibrary", "1,5\n", reason},
  };
}
#else
constexpr char kModuleSuffix[] = ".so";

// Copies the bytes out rather than casting a pointer, as an offset in a string need not be aligned
// for T. T must be trivially copyable, and offset + sizeof(T) must lie within `bytes`.
template <typename T>
T read_at(const std::string& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Works on its own copy, so the caller's module stays whole for the next case. The type of `value`
// decides how many bytes are overwritten: pass exactly the field's width, since a plain int would
// spill into the fields after it.
template <typename T>
std::string patched(std::string bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
  return bytes;
}

std::vector<damaged_module> damaged_modules(const std::string& module) {
  const auto header = read_at<ElfW(Ehdr)>(module, 0);
  // In a 64-bit file with the table at 64 and 9 entries of 56 bytes, this is 64 + 9 * 56 = 568. A
  // segment that starts at offset 0 covers the headers themselves and is passed over below.
  const std::size_t program_headers_end = header.e_phoff + header.e_phnum * sizeof(ElfW(Phdr));
  // The first segment that begins past the headers, the code's in this module.
  std::size_t segment_middle = 0;
  // Zero means "none found yet" and also ends the search: the first fitting segment sets a middle
  // above zero.
  for (std::size_t index = 0; index < header.e_phnum && segment_middle == 0; ++index) {
    const auto segment = read_at<ElfW(Phdr)>(module, header.e_phoff + index * sizeof(ElfW(Phdr)));
    // With at least two bytes in the file, the middle falls strictly inside the segment: 2 bytes
    // at offset 4096 give 4097. A segment of zero-filled memory alone has no file bytes to cut.
    if (segment.p_type == PT_LOAD && segment.p_offset >= program_headers_end &&
        segment.p_filesz > 1) {
      segment_middle = segment.p_offset + segment.p_filesz / 2;
    }
  }
  // An EXPECT, because GoogleTest's ASSERT macros return without a value and this function returns
  // a vector.
  EXPECT_GT(segment_middle, 0u) << "no loaded segment past the headers";
  // The message must give the full size although the tool is handed only the cut file, so that
  // figure has to come from the headers that survive the cut.
  const auto cut_at = [&](std::size_t length) {
    return "the module is cut short: " + std::to_string(length) + " of its " +
           std::to_string(module.size()) + " bytes are there";
  };
  // Taken from the module under test, not from the compiler's macros. Anything other than AArch64
  // is treated as x86-64, so a third architecture needs its own names here.
  const bool on_arm = header.e_machine == EM_AARCH64;
  const std::uint16_t other_machine = on_arm ? EM_X86_64 : EM_AARCH64;
  const std::string ours = on_arm ? "ARM aarch64" : "x86-64";
  const std::string theirs = on_arm ? "x86-64" : "ARM aarch64";
  // Ten bytes into the second program header: 64 + 56 + 10 = 130 in the usual 64-bit layout. The
  // ELF header and the first entry stay readable, so the cut shows only in the table.
  const std::size_t in_program_headers = header.e_phoff + sizeof(ElfW(Phdr)) + 10;
  // The cut cases keep every remaining byte as it was, and the patched ones keep the full length,
  // so each file has one thing wrong and one reason to expect.
  return {
      {"Empty", "", "the module is an empty file"},
      {"CutInItsElfHeader", module.substr(0, 40),
       "the module is cut short: 40 bytes are there, its ELF header alone takes " +
           std::to_string(sizeof(ElfW(Ehdr)))},
      {"CutInItsProgramHeaders", module.substr(0, in_program_headers), cut_at(in_program_headers)},
      {"CutInALoadedSegment", module.substr(0, segment_middle), cut_at(segment_middle)},
      // What is lost is what the loader never reads, but the file is not whole.
      {"CutInItsSectionHeaders", module.substr(0, module.size() - 10), cut_at(module.size() - 10)},
      {"BuiltForAnotherMachine", patched(module, offsetof(ElfW(Ehdr), e_machine), other_machine),
       "the module is built for " + theirs + ", this program for " + ours},
      {"OfAnotherWordSize", patched(module, EI_CLASS, std::uint8_t{ELFCLASS32}),
       "the module is a 32-bit ELF file, this program is 64-bit"},
      {"NotElf", patched(module, 0, std::uint8_t{'#'}), "the module is not an ELF file"},
  };
}
#endif

TEST(DamagedModule, IsRefusedWithWhatIsWrongBeforeItIsLoaded) {
  const scratch_dir files;
  const std::string module = read_file(MORVANEL_MODULE_PATH);
  ASSERT_FALSE(module.empty());
  // The control: an undamaged copy in the same folder loads and reads, so the refusals below come
  // from the damage and not from the copying or the place.
  const std::string whole = files.write(std::string("whole") + kModuleSuffix, module);
  const run_result loads = run_eurox({"read", "--module", whole}, "1,5\n");
  EXPECT_EQ(loads.out, "1.5\n");
  EXPECT_EQ(loads.err, "");
  EXPECT_EQ(loads.exit_status, 0);
  for (const damaged_module& damaged : damaged_modules(module)) {
    SCOPED_TRACE(damaged.name);
    const std::string path = files.write(damaged.name + kModuleSuffix, damaged.bytes);
    for (const char* command : {"read", "info"}) {
      SCOPED_TRACE(command);
      const run_result r = run_eurox({command, "--module", path}, "1,5\n");
      // A process killed by SIGBUS while mapping a cut file would show up here, apart from an
      // ordinary exit with an error.
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.exit_status, 2);
      EXPECT_EQ(r.out, "");
      // The whole text is compared, so a message from the system's loader, or a second line, fails
      // the test.
      EXPECT_EQ(r.err, "eurox: " + path + ": " + damaged.reason + "\n");
    }
  }
}

// The path exists nowhere, so its appearance in the error shows that the variable was consulted.
TEST(ModuleLookup, EnvironmentIsUsedWithoutModuleOption) {
  const run_result r = run_eurox({"read"}, "5\n", {"EUROX_MODULE=/nonexistent/env.so"});
  EXPECT_NE(r.err.find("/nonexistent/env.so"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 2);
}

// The variable names a module that cannot load, so the run succeeds only if the option is taken
// first.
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
  // A part that begins and ends with "\n" must fill a whole line. Those that span two lines tie a
  // value area to the marker just above it, as both version record markers have one.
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
  // The release and the ids differ from build to build, so only their shape is checked:
  // 1.02.03A4B567890 would pass as a maintenance id.
  EXPECT_TRUE(std::regex_search(out, std::regex(" release \"\\d\\.\\d\\d\"\n"))) << r.out;
  EXPECT_TRUE(std::regex_search(
      out, std::regex(" maintenance id \"\\d\\.\\d\\d\\.\\d\\d[A-Z]\\d[A-Z]\\d{6}\"\n")))
      << r.out;
  // Unsquashed: the day is right-aligned in two places ("Jan  5 2027").
  EXPECT_TRUE(
      std::regex_search(r.out, std::regex(" build date +\"[A-Z][a-z]{2} [ 1-3]\\d \\d{4}\"\n")))
      << r.out;
  EXPECT_TRUE(std::regex_search(
      out, std::regex(" 3 build time \\d+ \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC\\)\n")))
      << r.out;
}

TEST(Version, NamesToolAndModule) {
  const run_result r = run_eurox({"--version"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  // regex_match has to cover the entire output, so any line besides these two fails. The dot does
  // not match a line feed, which keeps the module's path on its own line.
  EXPECT_TRUE(std::regex_match(
      r.out,
      std::regex("eurox \\(morvanel\\) \\d+\\.\\d+\\.\\d+\nmodule .*morvanel\\.(so|dll): release "
                 "\\d\\.\\d\\d, maintenance \\d\\.\\d\\d\\.\\d\\d[A-Z]\\d[A-Z]\\d{6}\n")))
      << r.out;
}

// The version is asked for after a command and with a module that cannot load: the tool still
// names itself, reports the module as not loaded and exits with 0.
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

// The first case has no arguments at all. A line waits on standard input in each, so the empty
// output shows that a bad command line stops the run before any reading.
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
