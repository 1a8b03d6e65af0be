/*
 * Folds names and cells to one form and weighs them, record by record, against the columns asked
 * for. A header_record is built once from the choices, fed a record's cells one at a time, then
 * handed to match_header, which reads the matches it kept and gives a verdict with columns,
 * missing names or an error text. Between records clear() must run, since counts and column
 * numbers carry on otherwise. Verdicts that lack a name go to closest_record, which copies what it
 * needs and later words the failure.
 */
#include "csv/header_match.hpp"

#include <algorithm>

#include "common/ascii_text.hpp"
#include "common/visible_text.hpp"

namespace eurox {
namespace {

// The UTF-8 bytes of U+FEFF.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The mark is dropped from whichever cell it leads, not just from the first. The result is a view
// into `cell`, so it lives no longer than the cell's text.
std::string_view cell_name(std::string_view cell) {
  if (cell.starts_with(kByteOrderMark)) {
    cell.remove_prefix(kByteOrderMark.size());
  }
  return cell;
}

// Lower case for ASCII and for the Latin-1 capitals U+00C0 to U+00DE (but the
// multiplication sign U+00D7), in UTF-8.
std::string folded(std::string_view text) {
  // The blanks go first, then bytes change in place, so the result is as many bytes long as the
  // trimmed text. header_record::add relies on this when it compares lengths before folding.
  std::string out(trim_blanks(text));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(out[i]);
    if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte + 0x20);
    } else if (byte == 0xC3 && i + 1 < out.size()) {
      // U+00C0 to U+00DE are 0xC3 followed by 0x80 to 0x9E, and their small letters lie 0x20
      // higher in the second byte: 0xC3 0x84 (Ä) becomes 0xC3 0xA4 (ä). 0x97 is the multiplication
      // sign, whose counterpart at 0xB7 is the division sign, no letter pair.
      const unsigned char next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) {
        out[i + 1] = static_cast<char>(next + 0x20);
      }
      // The second byte has been dealt with, so the loop steps over it.
      ++i;
    }
  }
  return out;
}

// Tells the user every kept column by its number from 1, as --columns takes them. Two matches at
// 0-based columns 1 and 4 read "in columns 2 and 5".
std::string duplicate_message(std::string_view option, std::string_view name,
                              const header_record::matches& holding) {
  std::string text =
      std::string(option) + ": the header holds " + quoted_name(name) + " in columns ";
  const std::size_t listed = holding.first.size();
  for (std::size_t i = 0; i < listed; ++i) {
    if (i > 0) {
      // "and" comes before the last number only when no match was left out. With 25 matches and 20
      // kept the numbers are joined by commas, and "and 5 more" follows below.
      text.append(i + 1 == listed && holding.count == listed ? " and " : ", ");
    }
    const header_record::kept_cell& cell = holding.first[i];
    text.append(std::to_string(cell.column + 1));
    // A loose match differs from the name in case or blanks, so the cell's own spelling is shown
    // beside its column.
    if (cell_name(cell.text) != name) {
      text.append(" (").append(quoted_name(cell_name(cell.text))).append(")");
    }
  }
  if (holding.count > listed) {
    text.append(" and ").append(std::to_string(holding.count - listed)).append(" more");
  }
  return text + "; give the number of the one to read";
}

std::string too_narrow_message(std::string_view option, const column_choice& choice,
                               std::size_t width) {
  return std::string(option) + " " + choice_text(choice) + ": the header has only " +
         std::to_string(width) + " columns";
}

// The first of `names`, of `count` in all.
void append_quoted_list(std::string& out, std::span<const std::string> names, std::size_t count) {
  // `names` may hold fewer entries than `count` says: closest_record keeps 20 cells of a 25-cell
  // record, and passing 25 is what makes the list end in ", ...".
  for (std::size_t i = 0; i < names.size() && i < kMostListedCells; ++i) {
    out.append(i == 0 ? "" : ", ").append(quoted_name(cell_name(names[i])));
  }
  if (count > kMostListedCells) {
    out.append(", ...");
  }
}

void append_quoted_list(std::string& out, std::span<const std::string> names) {
  append_quoted_list(out, names, names.size());
}

}  // namespace

header_record::header_record(std::span<const column_choice> choices, const column_choice* sign) {
  // Each spelling gets one entry, however often it is asked for. Spellings that differ in case
  // alone stay apart, as exact matches are kept for each.
  const auto want = [&](const std::string& name) {
    if (std::none_of(names_.begin(), names_.end(),
                     [&](const name_cells& known) { return known.name == name; })) {
      names_.push_back(name_cells{name, folded(name), {}, 0, {}, 0});
    }
  };
  for (const column_choice& choice : choices) {
    if (choice.by_name() || choice.is_range()) {
      want(choice.name);
    }
  }
  if (sign != nullptr && sign->by_name()) {
    want(sign->name);
  }
}

void header_record::add(std::string_view cell) {
  // `column` is the index from 0, while cells_ already counts this cell. For "a;b; " the record
  // ends with cells_ 3 and filled_ 2.
  const std::size_t column = cells_++;
  // A cell of blanks alone names no column: at the header's end it counts
  // as absent, as an empty one does ('"price";"amount"; ').
  if (cell.find_first_not_of(" \t") != std::string_view::npos) {
    filled_ = cells_;
  }
  if (first_.size() < kMostListedCells) {
    first_.emplace_back(cell);
  }
  // The count goes on past the limit while the texts stop there, so a message can still say how
  // many cells matched.
  const auto keep = [&](std::vector<kept_cell>& kept, std::size_t& count) {
    if (count++ < kMostListedCells) {
      kept.push_back(kept_cell{column, std::string(cell)});
    }
  };
  const std::string_view name = cell_name(cell);
  // Folding keeps a name's length but for the blanks around it: most cells
  // are not folded at all.
  const std::size_t trimmed = trim_blanks(name).size();
  std::string loose;
  for (name_cells& wanted : names_) {
    // An exact match is not counted as a loose one of the same name too. The cell may still match
    // another wanted spelling loosely, so the loop goes on.
    if (name == wanted.name) {
      keep(wanted.exact, wanted.exact_count);
      continue;
    }
    if (trimmed != wanted.folded.size()) {
      continue;
    }
    // Folded at the first wanted name of fitting length, then reused for the names after it.
    if (loose.empty()) {
      loose = folded(name);
    }
    if (loose == wanted.folded) {
      keep(wanted.loose, wanted.loose_count);
    }
  }
}

// The wanted names and their folded forms stay; only what the last record left is dropped.
void header_record::clear() {
  cells_ = 0;
  filled_ = 0;
  first_.clear();
  for (name_cells& wanted : names_) {
    wanted.exact.clear();
    wanted.exact_count = 0;
    wanted.loose.clear();
    wanted.loose_count = 0;
  }
}

header_record::matches header_record::holding(std::string_view name) const {
  for (const name_cells& wanted : names_) {
    if (wanted.name == name) {
      // One exact match hides all loose ones: with cells "Betrag" and "BETRAG", the name "Betrag"
      // has a count of 1 and is no duplicate. The span points into this record's vectors, so add()
      // or clear() may invalidate it.
      return wanted.exact_count > 0 ? matches{wanted.exact, wanted.exact_count}
                                    : matches{wanted.loose, wanted.loose_count};
    }
  }
  return {{}, 0};
}

std::size_t header_record::texts_held() const noexcept {
  std::size_t held = first_.size();
  for (const name_cells& wanted : names_) {
    held += wanted.exact.size() + wanted.loose.size();
  }
  return held;
}

std::string quoted_name(std::string_view name) {
  return "'" + visible(name, field_bytes::utf8) + "'";
}

std::string fold_name(std::string_view name) {
  return folded(name);
}

// Works in two passes. The first looks up every name, and if one is missing the record is not the
// header, whatever else is wrong with it. Only then are duplicates, widths and the sign column
// checked, so that a narrow account line above the header raises no error.
header_match match_header(const header_record& record, std::span<const column_choice> choices,
                          const column_choice* sign) {
  header_match match;
  // The cells of every name, in the order of the choices, the sign column's
  // last.
  std::vector<header_record::matches> found;
  const auto find = [&](const column_choice& choice) {
    const header_record::matches holding = record.holding(choice.name);
    if (holding.count == 0) {
      match.missing.push_back(choice.name);
    } else {
      ++match.names_held;
    }
    // Pushed for a missing name as well, so that entries stay in step with the named choices.
    found.push_back(holding);
  };
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      find(choice);
    }
  }
  if (sign != nullptr && sign->by_name()) {
    find(*sign);
  }
  if (!match.missing.empty()) {
    return match;
  }
  // Set ahead of the checks, so each early return below carries it; only the last step turns it
  // into found.
  match.kind = header_match::outcome::error;
  std::vector<std::size_t> columns;
  std::size_t named = 0;
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      // `named` walks `found` in the order in which the first pass filled it. No name is missing
      // here, so front() has an element.
      const header_record::matches& holding = found[named++];
      if (holding.count > 1) {
        match.error = duplicate_message("--columns", choice.name, holding);
        return match;
      }
      columns.push_back(holding.first.front().column);
      continue;
    }
    if (choice.is_range()) {
      // A header cell named as the range was typed is that column.
      const header_record::matches holding = record.holding(choice.name);
      if (holding.count > 1) {
        match.error = duplicate_message("--columns", choice.name, holding);
        return match;
      }
      if (holding.count == 1) {
        columns.push_back(holding.first.front().column);
        continue;
      }
    }
    // An open end becomes the header's width, and a `last` of 0 means a single column. In a header
    // of 6 cells "4-" gives the 0-based columns 3, 4 and 5; in one of 3 cells it is too narrow.
    const std::size_t cells = record.cells();
    const std::size_t last = choice.last == column_choice::kLastColumn ? cells
                             : choice.last == 0                        ? choice.number
                                                                       : choice.last;
    if (choice.number > cells || last > cells) {
      match.error = too_narrow_message("--columns", choice, cells);
      return match;
    }
    for (std::size_t column = choice.number; column <= last; ++column) {
      columns.push_back(column - 1);
    }
  }
  // Choices may overlap or come in any order: "3" and "1-3" give 2, 0, 1, 2, which becomes 0, 1,
  // 2. The binary search below needs this order too.
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  if (sign != nullptr) {
    if (sign->by_name()) {
      // The first pass looked the sign column up last, so its cells are at the back.
      const header_record::matches& holding = found.back();
      if (holding.count > 1) {
        match.error = duplicate_message("--sign-column", sign->name, holding);
        return match;
      }
      match.sign_column = holding.first.front().column;
    } else if (sign->number > record.cells()) {
      match.error = too_narrow_message("--sign-column", *sign, record.cells());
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
  match.columns = std::move(columns);
  match.kind = header_match::outcome::found;
  return match;
}

header_match match_header(std::span<const std::string> cells,
                          std::span<const column_choice> choices, const column_choice* sign) {
  // The record may go when this returns, as the verdict holds its own strings and numbers, no
  // spans into it.
  header_record record(choices, sign);
  for (const std::string& cell : cells) {
    record.add(cell);
  }
  return match_header(record, choices, sign);
}

// Both comparisons are strict, so on a full tie the earlier record stays. Record numbers must
// start at 1, because 0 stands for nothing kept yet.
bool closest_record::closer(const header_match& match, std::size_t cells) const noexcept {
  return !any() || match.names_held > names_held_ ||
         (match.names_held == names_held_ && cells > cells_);
}

void closest_record::offer(std::uint64_t record_number, const header_record& record,
                           const header_match& match) {
  if (!closer(match, record.cells())) {
    return;
  }
  record_number_ = record_number;
  names_held_ = match.names_held;
  cells_ = record.cells();
  // Copied, because the caller clears the record and uses it again for the next one.
  const std::span<const std::string> first = record.first_cells();
  first_cells_.assign(first.begin(), first.end());
  missing_ = match.missing;
}

void closest_record::offer(std::uint64_t record_number, std::span<const std::string> cells,
                           const header_match& match) {
  if (!closer(match, cells.size())) {
    return;
  }
  record_number_ = record_number;
  names_held_ = match.names_held;
  // The full width is kept beside the shortened list of cells: it decides ties and tells message()
  // that cells were left out.
  cells_ = cells.size();
  first_cells_.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(cells.size(), kMostListedCells)));
  missing_ = match.missing;
}

std::string closest_record::message(std::span<const column_choice> choices,
                                    std::uint64_t records_searched,
                                    const column_choice* sign) const {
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
  // With no record offered there is nothing to compare, and the text ends after the names asked
  // for.
  if (!any()) {
    return text;
  }
  text.append("; closest is record ").append(std::to_string(record_number_));
  text.append(", without ");
  append_quoted_list(text, missing_);
  text.append(": ");
  append_quoted_list(text, first_cells_, cells_);
  return text;
}

}  // namespace eurox
