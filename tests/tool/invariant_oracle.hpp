// What `eurox read` must write for a case of invariant_case.hpp, worked out
// without the tool's own code:
//  - CSV mode: the input with only the chosen cells' bytes replaced, each by
//    the value text, the missing text (quoted where it holds the delimiter,
//    a quote, CR or LF), or, for a refused cell, the cell as it stood; no
//    other byte moves. A quote that is never closed leaves the input from it
//    on as it stood. The output of UTF-16 input is that text in the input's
//    UTF-16.
//  - Line mode: one output line per input line. A line ends at LF, a CR
//    before the LF is part of its end, a last line without an end is a line,
//    an empty line is one (a missing value), and a UTF-8 byte order mark at
//    the start is no part of any line.
// Each refused field is one message on standard error naming its line (its
// record's first line in CSV mode), in input order, the first 20 shown; a
// quote never closed is one more, naming the line it opened on. The exit
// status is 1 when any field was refused or a quote never closed, else 0.
// What a field gives is what the tool gives for it alone: one extra run in
// line mode over every field looked up, one a line (reference_arguments),
// which tells a value from the missing text and a refusal by texts of its
// own. A field longer than kLookedUpBytes, or holding a line break, cannot be
// a number of the reader's at most 32 bytes: it is refused.
//
// The CSV is split here with a plain splitter: RFC 4180 quotes and the given
// delimiter, records ended by LF, CR LF or the input's end; line breaks
// between records are skipped (an empty line is no record), and a UTF-8
// mark at the start passes through as no part of the first cell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "invariant_case.hpp"

namespace invariant {

inline constexpr std::size_t kLookedUpBytes = 1024;
inline constexpr std::string_view kMissingMark = "@missing@";
inline constexpr std::string_view kRefusedMark = "@refused@";

struct csv_cell {
  std::size_t start = 0;  // raw bytes [start, end) of the text, quotes included
  std::size_t end = 0;
  std::size_t column = 0;  // from 0
  std::string content;     // unquoted
  std::uint64_t line = 0;  // the line its record starts on, from 1
};

struct csv_split {
  std::vector<csv_cell> cells;  // the cells before any quote that is never closed
  // Where a quote that is never closed opens, and on which line (from 1).
  std::optional<std::size_t> unclosed_at;
  std::uint64_t unclosed_line = 0;
};

inline std::string_view without_mark(std::string_view text) {
  return text.starts_with(kUtf8Mark) ? text.substr(kUtf8Mark.size()) : text;
}

inline csv_split split_csv(std::string_view text, char delimiter) {
  csv_split split;
  std::size_t at = text.size() - without_mark(text).size();
  const auto line_break = [](char c) { return c == '\r' || c == '\n'; };
  std::uint64_t line = 1;
  std::size_t counted = 0;  // line feeds before it are in `line`
  while (at < text.size()) {
    if (line_break(text[at])) {
      ++at;
      continue;
    }
    for (; counted < at; ++counted) {
      line += text[counted] == '\n' ? 1 : 0;
    }
    for (std::size_t column = 0;; ++column) {
      csv_cell cell;
      cell.start = at;
      cell.column = column;
      cell.line = line;
      if (at < text.size() && text[at] == '"') {
        std::size_t i = at + 1;
        for (;;) {
          if (i == text.size()) {
            split.unclosed_at = at;
            split.unclosed_line = 1;
            for (std::size_t j = 0; j < at; ++j) {
              split.unclosed_line += text[j] == '\n' ? 1 : 0;
            }
            return split;
          }
          if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            cell.content += '"';
            i += 2;
          } else if (text[i] == '"') {
            ++i;
            break;
          } else {
            cell.content += text[i++];
          }
        }
        at = i;
        if (at < text.size() && text[at] != delimiter && !line_break(text[at])) {
          throw std::logic_error("a closing quote followed by a byte of the cell");
        }
      } else {
        while (at < text.size() && text[at] != delimiter && !line_break(text[at])) {
          cell.content += text[at++];
        }
      }
      cell.end = at;
      split.cells.push_back(std::move(cell));
      if (at < text.size() && text[at] == delimiter) {
        ++at;
        continue;
      }
      break;
    }
  }
  return split;
}

// Line mode's lines.
inline std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string_view rest = without_mark(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return lines;
}

inline bool is_chosen(const case_settings& s, std::size_t column) {
  return column < s.chosen.size() && s.chosen[column];
}

inline bool can_look_up(std::string_view field) {
  return field.size() <= kLookedUpBytes && field.find_first_of("\r\n") == std::string_view::npos;
}

// The fields whose readings the oracle needs: the chosen cells' contents, or
// the lines; each once.
inline std::vector<std::string> fields_to_look_up(const run_case& c) {
  std::vector<std::string> all;
  if (c.settings.csv) {
    for (const csv_cell& cell : split_csv(c.text, c.settings.delimiter).cells) {
      if (is_chosen(c.settings, cell.column)) {
        all.push_back(cell.content);
      }
    }
  } else {
    all = split_lines(c.text);
  }
  std::map<std::string, bool> seen;
  std::vector<std::string> fields;
  for (std::string& field : all) {
    if (can_look_up(field) && !seen[field]) {
      seen[field] = true;
      fields.push_back(std::move(field));
    }
  }
  return fields;
}

// The line-mode run that reads them, one a line, with the case's readings.
inline std::vector<std::string> reference_arguments(const case_settings& s) {
  std::vector<std::string> args{"--missing", std::string(kMissingMark), "--refused",
                                std::string(kRefusedMark)};
  if (s.na_dash) {
    args.insert(args.end(), {"--na", "-"});
  }
  if (s.two_decimals) {
    args.insert(args.end(), {"--output-decimals", "2"});
  }
  args.insert(args.end(), {"--jobs", "1"});
  return args;
}

inline std::string reference_input(const std::vector<std::string>& fields) {
  std::string input;
  for (const std::string& field : fields) {
    input += field + "\n";
  }
  return input;
}

struct reading {
  enum kind { value, missing, refused } what = refused;
  std::string text;  // the value
};

using readings = std::map<std::string, reading>;

// The reference run's output, a line a field. Throws when it is not.
inline readings readings_of(const std::vector<std::string>& fields, std::string_view output) {
  readings all;
  for (const std::string& field : fields) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) {
      throw std::runtime_error("the reference run gave fewer lines than fields");
    }
    const std::string_view line = output.substr(0, end);
    output.remove_prefix(end + 1);
    reading r;
    r.what = line == kMissingMark   ? reading::missing
             : line == kRefusedMark ? reading::refused
                                    : reading::value;
    r.text = line;
    all[field] = r;
  }
  if (!output.empty()) {
    throw std::runtime_error("the reference run gave more lines than fields");
  }
  return all;
}

inline reading reading_of(const readings& known, const std::string& field) {
  if (!can_look_up(field)) {
    return {};
  }
  const auto found = known.find(field);
  if (found == known.end()) {
    throw std::logic_error("a field that was not looked up");
  }
  return found->second;
}

struct expectation {
  std::string out;  // as written: in the input's UTF-16 for UTF-16 CSV
  int exit_status = 0;
  std::optional<std::uint64_t> unclosed_line;  // the line a message must name
  // The line of each refused field, in input order: its record's first line
  // in CSV mode. Each is one message, the first kShownRefusals of them shown.
  std::vector<std::uint64_t> refusal_lines;
};

inline constexpr std::size_t kShownRefusals = 20;  // --max-messages by default

// A text written into a CSV cell, quoted when it must be.
inline std::string as_cell(std::string_view text, char delimiter) {
  if (text.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

inline expectation expect(const run_case& c, const readings& known) {
  const case_settings& s = c.settings;
  expectation e;
  bool refused = false;
  if (!s.csv) {
    const std::string missing = s.missing.value_or(".");
    std::uint64_t number = 0;
    for (const std::string& line : split_lines(c.text)) {
      const reading r = reading_of(known, line);
      ++number;
      if (r.what == reading::refused) {
        refused = true;
        e.refusal_lines.push_back(number);
      }
      e.out += (r.what == reading::value ? r.text : missing) + "\n";
    }
    e.exit_status = refused ? 1 : 0;
    return e;
  }
  const csv_split split = split_csv(c.text, s.delimiter);
  const std::string_view text = c.text;
  std::string out;
  std::size_t copied = 0;
  for (const csv_cell& cell : split.cells) {
    if (!is_chosen(s, cell.column)) {
      continue;
    }
    const reading r = reading_of(known, cell.content);
    out.append(text.substr(copied, cell.start - copied));
    switch (r.what) {
      case reading::value:
        out += as_cell(r.text, s.delimiter);
        break;
      case reading::missing:
        out += as_cell(s.missing.value_or(""), s.delimiter);
        break;
      case reading::refused:
        out.append(text.substr(cell.start, cell.end - cell.start));
        refused = true;
        e.refusal_lines.push_back(cell.line);
        break;
    }
    copied = cell.end;
  }
  out.append(text.substr(copied));
  e.out = in_form(out, s.form);
  if (split.unclosed_at) {
    e.unclosed_line = split.unclosed_line;
  }
  e.exit_status = refused || split.unclosed_at ? 1 : 0;
  return e;
}

// The message that names a quote never closed, as standard error must hold it.
inline std::string unclosed_message(std::uint64_t line) {
  return "quote opened on line " + std::to_string(line) + " is not closed";
}

// The line numbers of the messages "LABEL:LINE: ..." on standard error, in
// their order.
inline std::vector<std::uint64_t> message_lines(std::string_view err, std::string_view label) {
  std::vector<std::uint64_t> lines;
  while (!err.empty()) {
    const std::size_t end = err.find('\n');
    const std::string_view message = err.substr(0, end);
    err.remove_prefix(end == std::string_view::npos ? err.size() : end + 1);
    if (!message.starts_with(label) || message.substr(label.size(), 1) != ":") {
      continue;
    }
    const std::string_view rest = message.substr(label.size() + 1);
    const std::size_t digits = rest.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos || rest[digits] != ':') {
      continue;
    }
    lines.push_back(std::stoull(std::string(rest.substr(0, digits))));
  }
  return lines;
}

// What a run gave against what it should have: empty when they agree, else
// what differs, with the first differing byte. `label` names the input in
// messages.
inline std::string mismatch(const expectation& e, std::string_view out, int exit_status,
                            std::string_view err, std::string_view label) {
  std::string what;
  if (out != e.out) {
    std::size_t at = 0;
    while (at < out.size() && at < e.out.size() && out[at] == e.out[at]) {
      ++at;
    }
    what += "output of " + std::to_string(out.size()) + " bytes, expected " +
            std::to_string(e.out.size()) + ", first different at byte " + std::to_string(at) + "; ";
  }
  if (exit_status != e.exit_status) {
    what += "exit status " + std::to_string(exit_status) + ", expected " +
            std::to_string(e.exit_status) + "; ";
  }
  if (e.unclosed_line && err.find(unclosed_message(*e.unclosed_line)) == std::string_view::npos) {
    what += "no \"" + unclosed_message(*e.unclosed_line) + "\" on standard error; ";
  }
  const std::vector<std::uint64_t> shown = message_lines(err, label);
  const std::vector<std::uint64_t> expected(
      e.refusal_lines.begin(),
      e.refusal_lines.begin() +
          static_cast<std::ptrdiff_t>(std::min(kShownRefusals, e.refusal_lines.size())));
  if (shown != expected) {
    const auto listed = [](const std::vector<std::uint64_t>& lines) {
      std::string text;
      for (const std::uint64_t line : lines) {
        text += " " + std::to_string(line);
      }
      return text;
    };
    what += "refusals shown on lines" + listed(shown) + ", expected on" + listed(expected) + "; ";
  }
  return what;
}

}  // namespace invariant
