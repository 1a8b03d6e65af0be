#include <cstdio>
#include <stdexcept>

#include "library_symbols.hpp"

namespace morvanel_test {

namespace {

// The lines nm prints for the library's dynamic symbols; nm for the build's
// target (a cross build's own), named by the build.
std::vector<std::string> nm_lines(const std::string& path, const char* which) {
  const std::string command = std::string(MORVANEL_NM) + " -D " + which + " '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run " + command);
  }
  std::vector<std::string> lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string entry(line);
    lines.push_back(entry.substr(0, entry.find_last_not_of("\n") + 1));
  }
  if (pclose(pipe) != 0) {
    throw std::runtime_error(command + " failed");
  }
  return lines;
}

std::string last_word(const std::string& line) {
  return line.substr(line.rfind(' ') + 1);
}

}  // namespace

std::vector<std::string> exported_names(const std::string& path) {
  std::vector<std::string> names;
  for (const std::string& line : nm_lines(path, "--defined-only")) {
    names.push_back(last_word(line));
  }
  return names;
}

std::vector<std::string> imported_names(const std::string& path) {
  std::vector<std::string> names;
  for (const std::string& line : nm_lines(path, "--undefined-only")) {
    if (line.find(" U ") == std::string::npos) {
      continue;  // weak references the loader may leave unresolved
    }
    const std::string name = last_word(line);
    names.push_back(name.substr(0, name.find('@')));
  }
  return names;
}

}  // namespace morvanel_test
