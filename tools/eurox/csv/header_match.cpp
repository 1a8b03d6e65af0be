/*
 * Compares a record's cells with the columns asked for and, when it is the header, turns names,
 * numbers and ranges into 0-based positions. match_header first looks up every name through
 * positions_of and stops if one is missing; only then does it check duplicates, widths and the
 * sign column. For a record that is not the header, its result can be offered to closest_record,
 * which keeps the best one so that message() can tell which names were lacking.
 */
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
    // Unsigned, because a plain char may be negative for bytes from 0x80 on and would then never
    // equal 0xC3.
    const unsigned char byte = static_cast<unsigned char>(out[i]);
    if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte + 0x20);
    } else if (byte == 0xC3 && i + 1 < out.size()) {
      const unsigned char next = static_cast<unsigned char>(out[i + 1]);
      // After 0xC3 these second bytes are the capitals, and the small letter lies 0x20 higher: "Ä"
      // is C3 84 and becomes C3 A4, "ä". 0x97 is the multiplication sign.
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        out[i + 1] = static_cast<char>(next + 0x20);
      }
      ++i;
    }
  }
  return out;
}

// Returns every position that matches, so that the caller can tell a missing name from an
// ambiguous one. In a header with "Betrag" and "betrag", the name "Betrag" finds only the first,
// while "BETRAG" matches neither exactly and finds both.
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

// Counts columns from 1 and adds a cell's own spelling where it differs from the name: "--columns:
// the header holds 'BETRAG' in columns 2 ('Betrag') and 5 ('betrag'); give the number of the one
// to read".
std::string duplicate_message(std::string_view option, std::span<const std::string> cells,
                              std::string_view name, const std::vector<std::size_t>& positions) {
  std::string text =
      std::string(option) + ": the header holds " + quoted_name(name) + " in columns ";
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

std::string too_narrow_message(std::string_view option, const column_choice& choice,
                               std::size_t width) {
  return std::string(option) + " " + choice_text(choice) + ": the header has only " +
         std::to_string(width) + " columns";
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

std::string fold_name(std::string_view name) {
  return folded(name);
}

header_match match_header(std::span<const std::string> cells,
                          std::span<const column_choice> choices, const column_choice* sign) {
  header_match match;
  // The positions of every name, in the order of the choices, the sign
  // column's last.
  std::vector<std::vector<std::size_t>> found;
  // Looks up one name and goes on even when it is missing, so that `missing` lists every name the
  // record lacks and names_held can be compared between records.
  const auto find = [&](const column_choice& choice) {
    std::vector<std::size_t> positions = positions_of(cells, choice.name);
    if (positions.empty()) {
      match.missing.push_back(choice.name);
    } else {
      ++match.names_held;
    }
    found.push_back(std::move(positions));
  };
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      find(choice);
    }
  }
  if (sign != nullptr && sign->by_name()) {
    find(*sign);
  }
  // Past this point every list in `found` holds at least one position, which the calls of front()
  // below rely on.
  if (!match.missing.empty()) {
    return match;
  }
  // Set ahead, so that each early return below reports an error; only the end of the function
  // changes it to found.
  match.kind = header_match::outcome::error;
  std::vector<std::size_t> columns;
  std::size_t named = 0;
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      // `named` moves on only for choices given by name, in the order in which the first loop
      // filled `found`; both loops must pick the same choices.
      const std::vector<std::size_t>& positions = found[named++];
      if (positions.size() > 1) {
        match.error = duplicate_message("--columns", cells, choice.name, positions);
        return match;
      }
      columns.push_back(positions.front());
      continue;
    }
    if (choice.is_range()) {
      // A header cell named as the range was typed is that column.
      const std::vector<std::size_t> positions = positions_of(cells, choice.name);
      if (positions.size() > 1) {
        match.error = duplicate_message("--columns", cells, choice.name, positions);
        return match;
      }
      if (positions.size() == 1) {
        columns.push_back(positions.front());
        continue;
      }
    }
    // In a header of 10 columns "4-" gets 10, "7" gets 7 and "4-19" gets 19, which is then too
    // wide.
    const std::size_t last = choice.last == column_choice::kLastColumn ? cells.size()
                             : choice.last == 0                        ? choice.number
                                                                       : choice.last;
    // Both ends are checked: "12-" in a header of 10 columns has 10 as its last column, so only
    // its first shows that it does not fit.
    if (choice.number > cells.size() || last > cells.size()) {
      match.error = too_narrow_message("--columns", choice, cells.size());
      return match;
    }
    for (std::size_t column = choice.number; column <= last; ++column) {
      columns.push_back(column - 1);
    }
  }
  // Choices may overlap: "2-4" and "3" give 1, 2, 2, 3 and then 1, 2, 3. The binary search for the
  // sign column needs this order too.
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  if (sign != nullptr) {
    if (sign->by_name()) {
      // The sign column's name was looked up after all the others, so its positions are the last
      // in the list.
      const std::vector<std::size_t>& positions = found.back();
      if (positions.size() > 1) {
        match.error = duplicate_message("--sign-column", cells, sign->name, positions);
        return match;
      }
      match.sign_column = positions.front();
    } else if (sign->number > cells.size()) {
      match.error = too_narrow_message("--sign-column", *sign, cells.size());
      return match;
    } else {
      match.sign_column = sign->number - 1;
    }
    if (std::binary_search(columns.begin(), columns.end(), match.sign_column)) {
      match.error = "--sign-column " +
                    (sign->by_name() ? quoted_name(sign->name) : choice_text(*sign)) + ": column " +
                    std::to_string(match.sign_column + 1) +
                    " is read by --columns too; the sign column must be another";
      return match;
    }
  }
  // Handed over only here, so `columns` stays empty in a match that ends in an error.
  match.columns = std::move(columns);
  match.kind = header_match::outcome::found;
  return match;
}

void closest_record::offer(std::uint64_t record_number, std::span<const std::string> cells,
                           const header_match& match) {
  // The first record offered is taken even if it holds no name. After that only a strictly better
  // one replaces it, so on a full tie the earliest stays.
  const bool closer = !any() || match.names_held > names_held_ ||
                      (match.names_held == names_held_ && cells.size() > cells_.size());
  if (!closer) {
    return;
  }
  // Record numbers must start at 1, since any() takes 0 to mean that nothing was offered.
  record_number_ = record_number;
  names_held_ = match.names_held;
  // Copied, because the span does not own the cells and message() needs them later.
  cells_.assign(cells.begin(), cells.end());
  missing_ = match.missing;
}

std::string closest_record::message(std::span<const column_choice> choices,
                                    std::uint64_t records_searched,
                                    const column_choice* sign) const {
  // The same names in the same order as match_header looks them up, so the list of missing ones
  // follows this one's order.
  std::vector<std::string> names;
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      names.push_back(choice.name);
    }
  }
  if (sign != nullptr && sign->by_name()) {
    names.push_back(sign->name);
  }
  std::string text = "no record among the first " + std::to_string(records_searched) +
                     " holds every column asked for (";
  append_quoted_list(text, names);
  text.push_back(')');
  // Without any record offered the message ends after the names asked for.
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
