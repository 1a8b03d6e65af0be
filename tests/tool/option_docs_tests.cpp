// The options and exit statuses have one description: CLI11's definitions,
// which `--help` prints, and the table in common/exit_status.hpp. The README's
// option table and the manual page must name the same options, with the same
// argument names, and give the exit statuses in the same words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/read_options.hpp"
#include "common/exit_status.hpp"
#include "hostsim/encodings.hpp"
#include "input/encoding_converter.hpp"
#include "run_eurox.hpp"

namespace eurox_test {
namespace {

#if defined(_WIN32)
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

// "--width W", "--csv": an option and the name of its argument.
using option_set = std::set<std::string>;

std::string joined(const option_set& options) {
  std::string text;
  for (const std::string& option : options) {
    text.append(text.empty() ? "" : ", ").append(option);
  }
  return text;
}

// Options of `eurox read` as the command line declares them (what --help
// prints), without --help and --version.
option_set declared_options() {
  CLI::App read;
  eurox::read_arguments arguments;
  eurox::add_read_options(read, arguments);
  option_set options;
  for (const CLI::Option* option : read.get_options()) {
    const std::string name = option->get_name(false, true);
    if (!name.starts_with("--") || name == "--help") {
      continue;
    }
    // The type name a check adds (":UINT in [1 - 1024]") is no part of it.
    std::string argument = option->get_type_name();
    argument = argument.substr(0, argument.find(':'));
    options.insert(name + (argument.empty() ? "" : " " + argument));
  }
  return options;
}

// Options in the first column of the README's option table.
option_set readme_options() {
  std::istringstream lines(read_file(source_path("README.md")));
  option_set options;
  const std::regex option(R"(`(--[a-z][a-z-]*)( [A-Z][A-Z=_]*)?`)");
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| `--")) {
      continue;
    }
    const std::string first_cell = line.substr(0, line.find(" | "));
    for (std::sregex_iterator it(first_cell.begin(), first_cell.end(), option), end; it != end;
         ++it) {
      options.insert((*it)[1].str() + (*it)[2].str());
    }
  }
  return options;
}

std::string unescaped(std::string roff) {
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') {
      continue;
    }
    text.push_back(roff[i]);
  }
  return text;
}

// The manual page: one section's lines.
std::vector<std::string> man_section(const std::string& name) {
  std::istringstream lines(read_file(source_path("docs/eurox.1")));
  std::vector<std::string> section;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH ")) {
      inside = line == ".SH " + name;
      continue;
    }
    if (inside) {
      section.push_back(line);
    }
  }
  return section;
}

// The options the manual page's OPTIONS section gives a paragraph of their own.
option_set man_options() {
  const std::vector<std::string> lines = man_section("OPTIONS");
  option_set options;
  const std::regex option(R"re(^\.BI? (--[a-z][a-z-]*)(?: " ([A-Z][A-Z=_]*)")?)re");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch found;
    const std::string next = unescaped(lines[i + 1]);
    if (lines[i] == ".TP" && std::regex_search(next, found, option) && found[1] != "--version") {
      options.insert(found[1].str() + (found[2].matched ? " " + found[2].str() : ""));
    }
  }
  return options;
}

TEST(OptionDocs, ReadmeAndManualPageNameTheOptionsHelpShows) {
  const option_set help = declared_options();
  ASSERT_GT(help.size(), 10u) << joined(help);
  EXPECT_EQ(joined(readme_options()), joined(help)) << "the README's option table";
  EXPECT_EQ(joined(man_options()), joined(help)) << "docs/eurox.1, OPTIONS";
}

std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') {
        out.push_back(' ');
      }
    } else {
      out.push_back(c);
    }
  }
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out;
}

std::string capitalised(std::string_view text) {
  std::string out(text);
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

TEST(OptionDocs, ExitStatusesAreGivenInTheSameWordsEverywhere) {
  const std::string help = squeezed(run_eurox({"read", "--help"}).out);
  std::string readme_sentence = "Exit status:";
  std::string man_text;
  for (const std::string& line : man_section("EXIT STATUS")) {
    man_text.append(line).push_back('\n');
  }
  for (const eurox::exit_status_meaning& status : eurox::kExitStatuses) {
    const std::string code = std::to_string(status.status);
    const std::string meaning(status.meaning);
    EXPECT_NE(help.find(code + " " + meaning), std::string::npos) << "--help: " << meaning;
    readme_sentence.append(" " + code + " " + meaning + ",");
    EXPECT_NE(squeezed(man_text).find(".B " + code + " " + capitalised(meaning) + "."),
              std::string::npos)
        << "docs/eurox.1, EXIT STATUS: " << meaning << "\n"
        << man_text;
  }
  readme_sentence.back() = '.';
  EXPECT_NE(squeezed(read_file(source_path("README.md"))).find(readme_sentence), std::string::npos)
      << readme_sentence;
}

// One of the completion script's word lists: NAME="..." split at blanks.
option_set completion_words(const std::string& name) {
  std::istringstream lines(read_file(source_path("tools/eurox/completion/eurox.bash")));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + "=\"")) {
      std::istringstream words(line.substr(name.size() + 2, line.size() - name.size() - 3));
      option_set set;
      for (std::string word; words >> word;) {
        set.insert(word);
      }
      return set;
    }
  }
  ADD_FAILURE() << name << " not in the completion script";
  return {};
}

TEST(OptionDocs, CompletionOffersTheDeclaredOptionsAndTheHostsEncodings) {
  option_set names{"--help", "--version"};
  option_set taking_values;
  for (const std::string& option : declared_options()) {
    const std::string name = option.substr(0, option.find(' '));
    names.insert(name);
    if (name != option) {
      taking_values.insert(name);
    }
  }
  EXPECT_EQ(joined(completion_words("_eurox_read_options")), joined(names));
  // The options whose values are offered from a list, or as file names.
  option_set free = completion_words("_eurox_free_value_options");
  free.insert({"--encoding", "--input-encoding", "--delimiter", "--notation", "--module"});
  EXPECT_EQ(joined(free), joined(taking_values));

  // The host's own encodings can be current but for UTF-16; the input's
  // are those --input-encoding takes, UTF-16 by its mark among them.
  option_set encodings;
  option_set input_encodings{"UTF-16"};
  for (const hostsim::encoding& e : hostsim::known_encodings()) {
    if (e.min_char_bytes == 1) {
      encodings.insert(std::string(e.name));
    }
    // Wine has no GB18030 code page; the completion is the Linux host's.
    const bool wine_lacks_it = kOnWindows && std::string_view(e.name) == "GB18030";
    if (eurox::splits_lines_bytewise(e.name) || e.min_char_bytes == 2 || wine_lacks_it) {
      input_encodings.insert(std::string(e.name));
    }
  }
  EXPECT_EQ(joined(completion_words("_eurox_encodings")), joined(encodings));
  EXPECT_EQ(joined(completion_words("_eurox_input_encodings")), joined(input_encodings));
}

// What bash offers after the words typed so far.
std::string completed(const std::string& typed) {
  const std::string script = source_path("tools/eurox/completion/eurox.bash");
  const run_result r = run_program(
      "/bin/bash", {"-c",
                    "source \"$1\"; COMP_WORDS=($2); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                    "[[ $2 == *' ' ]] && COMP_WORDS+=('') && COMP_CWORD=${#COMP_WORDS[@]}-1; "
                    "_eurox; echo \"${COMPREPLY[*]}\"",
                    "sh", script, typed});
  return r.out;
}

TEST(Completion, OffersCommandsOptionsAndValues) {
  EXPECT_EQ(completed("eurox re"), "read\n");
  EXPECT_EQ(completed("eurox read --input-e"), "--input-encoding\n");
  EXPECT_EQ(completed("eurox read --input-encoding UTF-1"), "UTF-16LE UTF-16BE UTF-16\n");
  EXPECT_EQ(completed("eurox read --encoding UTF-1"), "\n");
  EXPECT_EQ(completed("eurox read --input-encoding WINDOWS-125"),
            "WINDOWS-1252 WINDOWS-1250 WINDOWS-1251 WINDOWS-1253 WINDOWS-1254 WINDOWS-1257\n");
  EXPECT_EQ(completed("eurox read --csv --delimiter a"), "auto\n");
  EXPECT_EQ(completed("eurox read --notation d"), "dot\n");
  EXPECT_EQ(completed("eurox info --m"), "--module\n");
  EXPECT_EQ(completed("eurox read --jobs "), "\n");
}

}  // namespace
}  // namespace eurox_test
