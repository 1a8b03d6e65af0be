#include "csv/header_match.hpp"

#include <algorithm>

#include "common/ascii_text.hpp"
#include "common/visible_text.hpp"

namespace eurox {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Names listed from the closest record at most; a header is rarely wider.
constexpr std::size_t kMostListedNames = 20;

std::string_view cell_name(std::string_view cell) {
  if (cell.starts_with(kByteOrderMark)) {
    cell.remove_prefix(kByteOrderMark.size());
  }
  return cell;
}

// Lower case for ASCII and for the Latin-1 capitals U+00C0 to U+00DE (but the
// multiplication sign U+00D7), in UTF-8.
std::string folded(std::string_view text) {
  std::string out(trim_blanks(text));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(out[i]);
    if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte + 0x20);
    } else if (byte == 0xC3 && i + 1 < out.size()) {
      const unsigned char next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        out[i + 1] = static_cast<char>(next + 0x20);
      }
      ++i;
    }
  }
  return out;
}

std::vector<std::size_t> positions_of(std::span<const std::string> cells, std::string_view name) {
  std::vector<std::size_t> exact;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cell_name(cells[i]) == name) {
      exact.push_back(i);
    }
  }
  if (!exact.empty()) {
    return exact;
  }
  const std::string key = folded(name);
  std::vector<std::size_t> loose;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (folded(cell_name(cells[i])) == key) {
      loose.push_back(i);
    }
  }
  return loose;
}

std::string duplicate_message(std::span<const std::string> cells, std::string_view name,
                              const std::vector<std::size_t>& positions) {
  std::string text = "--columns: the header holds " + quoted_name(name) + " in columns ";
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i > 0) {
      text.append(i + 1 == positions.size() ? " and " : ", ");
    }
    text.append(std::to_string(positions[i] + 1));
    if (cell_name(cells[positions[i]]) != name) {
      text.append(" (").append(quoted_name(cell_name(cells[positions[i]]))).append(")");
    }
  }
  return text + "; give the number of the one to read";
}

void append_quoted_list(std::string& out, std::span<const std::string> names) {
  for (std::size_t i = 0; i < names.size() && i < kMostListedNames; ++i) {
    out.append(i == 0 ? "" : ", ").append(quoted_name(cell_name(names[i])));
  }
  if (names.size() > kMostListedNames) {
    out.append(", ...");
  }
}

}  // namespace

std::string quoted_name(std::string_view name) {
  return "'" + visible(name, field_bytes::utf8) + "'";
}

header_match match_header(std::span<const std::string> cells,
                          std::span<const column_choice> choices) {
  header_match match;
  std::vector<std::vector<std::size_t>> found;
  for (const column_choice& choice : choices) {
    if (!choice.by_name()) {
      continue;
    }
    std::vector<std::size_t> positions = positions_of(cells, choice.name);
    if (positions.empty()) {
      match.missing.push_back(choice.name);
    } else {
      ++match.names_held;
    }
    found.push_back(std::move(positions));
  }
  if (!match.missing.empty()) {
    return match;
  }
  match.kind = header_match::outcome::error;
  std::vector<std::size_t> columns;
  std::size_t named = 0;
  for (const column_choice& choice : choices) {
    if (!choice.by_name()) {
      if (choice.number > cells.size()) {
        match.error = "--columns " + std::to_string(choice.number) + ": the header has only " +
                      std::to_string(cells.size()) + " columns";
        return match;
      }
      columns.push_back(choice.number - 1);
      continue;
    }
    const std::vector<std::size_t>& positions = found[named++];
    if (positions.size() > 1) {
      match.error = duplicate_message(cells, choice.name, positions);
      return match;
    }
    columns.push_back(positions.front());
  }
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  match.columns = std::move(columns);
  match.kind = header_match::outcome::found;
  return match;
}

void closest_record::offer(std::uint64_t record_number, std::span<const std::string> cells,
                           const header_match& match) {
  const bool closer = !any() || match.names_held > names_held_ ||
                      (match.names_held == names_held_ && cells.size() > cells_.size());
  if (!closer) {
    return;
  }
  record_number_ = record_number;
  names_held_ = match.names_held;
  cells_.assign(cells.begin(), cells.end());
  missing_ = match.missing;
}

std::string closest_record::message(std::span<const column_choice> choices,
                                    std::uint64_t records_searched) const {
  std::vector<std::string> names;
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      names.push_back(choice.name);
    }
  }
  std::string text = "no record among the first " + std::to_string(records_searched) +
                     " holds every column asked for (";
  append_quoted_list(text, names);
  text.push_back(')');
  if (!any()) {
    return text;
  }
  text.append("; closest is record ").append(std::to_string(record_number_));
  text.append(", without ");
  append_quoted_list(text, missing_);
  text.append(": ");
  append_quoted_list(text, cells_);
  return text;
}

}  // namespace eurox
