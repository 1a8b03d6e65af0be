// What is the tool's own on Windows: names outside ASCII on the command line
// and in messages, bytes that the runtime's text mode would change, a file
// another program holds, the module beside the tool, and the folder of the
// module's private copies, gone with the run and after a run that could not
// remove it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run_eurox.hpp"

namespace eurox_test {
namespace {

std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(wide(folder))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

// The lines of a bank export, refusals among them, and what they give.
std::string export_lines(int lines) {
  std::string text = "Buchung;Betrag\r\n";
  for (int line = 1; line <= lines; ++line) {
    text += "b" + std::to_string(line) + (line % 101 == 0 ? ";((1\r\n" : ";1.234,5\r\n");
  }
  return text;
}

TEST(WindowsFiles, NamesOutsideAsciiAreOpenedAndShownInUtf8) {
  const scratch_dir dir;
  const std::string file = dir.write("Konto März €.csv", "Betrag\r\n1.234,56\r\n((5\r\n");
  const run_result r =
      run_eurox({"read", "--csv", "--header", "--delimiter", ";", "--columns", "Betrag", file});
  EXPECT_EQ(r.out, "Betrag\r\n1234.56\r\n((5\r\n");
  EXPECT_EQ(r.err, file +
                       ":3: 0x8001D823: misplaced '(': ((5\n"
                       "eurox: 1 of 2 fields refused: 1 \xC3\x97 misplaced '('\n");
  EXPECT_EQ(r.exit_status, 1);
}

// In text mode the runtime would write LF as CRLF, read CRLF as LF and stop
// at a Ctrl-Z.
TEST(WindowsFiles, StandardStreamsPassEveryByte) {
  const std::string csv = "a;1,5\r\n\x1A;2,5\n\x1A\x1A;\"3\r\n\";x\r\r\n;4";
  const run_result r = run_eurox({"read", "--csv", "--columns", "2"}, csv);
  EXPECT_EQ(r.out, "a;1.5\r\n\x1A;2.5\n\x1A\x1A;\"3\r\n\";x\r\r\n;4");
  EXPECT_EQ(r.exit_status, 1) << r.err;
  const run_result lines = run_eurox({"read"}, "1,5\r\n2,5\n3\r");
  EXPECT_EQ(lines.out, "1.5\n2.5\n.\n");
}

TEST(WindowsFiles, FileHeldByAnotherProgramIsNamedAndTheOthersAreRead) {
  const scratch_dir dir;
  const std::string held = dir.write("held.txt", "1\n");
  const std::string last = dir.write("last.txt", "2\n");
  const HANDLE holder = CreateFileW(wide(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const run_result r = run_eurox({"read", held, last});
  CloseHandle(holder);
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(r.err, "eurox: " + held + ": Permission denied\n");
  EXPECT_EQ(r.exit_status, 2);
}

// The release's layout: eurox.exe and morvanel.dll side by side, here in a
// folder whose name is no ASCII.
TEST(WindowsTool, FindsTheModuleBesideItselfInAFolderOfAnyName) {
  const scratch_dir dir;
  const std::string folder = dir.path() + "/Prüfung €";
  std::filesystem::create_directory(wide(folder));
  for (const char* file : {EUROX_PATH, MORVANEL_MODULE_PATH}) {
    const std::filesystem::path from(wide(file));
    std::filesystem::copy_file(from, std::filesystem::path(wide(folder)) / from.filename());
  }
  const std::string tool = folder + "/eurox.exe";
  const std::string input = export_lines(200000);
  const run_result one =
      run_program(tool, {"read", "--csv", "--columns", "2", "--jobs", "1"}, input);
  ASSERT_EQ(one.exit_status, 1) << one.err;
  EXPECT_TRUE(one.out.starts_with("Buchung;Betrag\r\nb1;1234.5\r\n")) << one.out.substr(0, 100);
  const run_result many =
      run_program(tool, {"read", "--csv", "--columns", "2", "--jobs", "4"}, input);
  EXPECT_TRUE(many.out == one.out);
  EXPECT_TRUE(many.err == one.err) << many.err.substr(0, 500);
  EXPECT_EQ(many.exit_status, one.exit_status);
  const run_result version = run_program(tool, {"--version"});
  EXPECT_NE(version.out.find("Prüfung €\\morvanel.dll: release "), std::string::npos)
      << version.out;
}

struct process_name {
  DWORD id;
  unsigned long long start;
};

process_name name_of(HANDLE process) {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  return {GetProcessId(process),
          (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime};
}

// A process that has ended: its id and start.
process_name ended_process() {
  std::wstring line = L"eurox --version";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  EXPECT_NE(CreateProcessW(wide(EUROX_PATH).c_str(), line.data(), nullptr, nullptr, FALSE,
                           CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started),
            0);
  WaitForSingleObject(started.hProcess, INFINITE);
  const process_name name = name_of(started.hProcess);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return name;
}

std::string copies_folder(const process_name& process) {
  char name[64];
  std::snprintf(name, sizeof name, "eurox-modules-%lu-%016llx-0", process.id, process.start);
  return name;
}

// A run reads through private copies in its folder of the temporary folder
// and removes them; it also removes what a run that has ended left, and
// leaves the folders of runs still going.
TEST(WindowsTool, ModuleCopiesGoWithTheRunAndAfterARunThatEnded) {
  const scratch_dir dir;
  const std::string temporary = dir.path() + "/temp";
  std::filesystem::create_directory(wide(temporary));
  const std::string ended = temporary + "/" + copies_folder(ended_process());
  const std::string running = temporary + "/" + copies_folder(name_of(GetCurrentProcess()));
  for (const std::string& folder : {ended, running}) {
    std::filesystem::create_directory(wide(folder));
    dir.write(folder.substr(dir.path().size() + 1) + "/copy-1.dll", "left");
  }
  const std::string input = export_lines(200000);
  const std::vector<std::string> env{kTemporaryFolderVariable + ("=" + temporary)};
  const run_result one = run_eurox({"read", "--csv", "--columns", "2", "--jobs", "1"}, input, env);
  const run_result many = run_eurox({"read", "--csv", "--columns", "2", "--jobs", "5"}, input, env);
  EXPECT_TRUE(many.out == one.out);
  EXPECT_TRUE(many.err == one.err) << many.err.substr(0, 500);
  EXPECT_EQ(folder_names(temporary),
            std::vector<std::string>{running.substr(temporary.size() + 1)});
}

}  // namespace
}  // namespace eurox_test
