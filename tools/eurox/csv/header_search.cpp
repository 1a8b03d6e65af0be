/*
 * Gathers the start of a CSV input until a record matches the columns asked for, then splits the
 * held bytes into what passes through and what is left to read. feed() appends a run and scans it;
 * each cell goes through on_cell() into one reused header_record, which is matched when its record
 * ends. The caller feeds runs until one returns true, or calls finish() at the input's end; the
 * accessors have their values only after that. Every failure leaves as an input_error.
 */
#include "csv/header_search.hpp"

#include <algorithm>

#include "common/ascii_text.hpp"
#include "common/tool_error.hpp"
#include "common/utf8_decode.hpp"
#include "csv/delimiter_finder.hpp"

namespace eurox {

// `source` is copied, while the choices, the sign column and the converter are only referred to.
// `delimiter_found` changes nothing but the wording of the failure message.
header_search::header_search(std::span<const column_choice> choices, const column_choice* sign,
                             char delimiter, bool delimiter_found, encoding_converter& to_utf8,
                             std::uint64_t most_records, std::string_view source)
    : specs_(choices),
      sign_(sign),
      delimiter_(delimiter),
      delimiter_found_(delimiter_found),
      to_utf8_(to_utf8),
      most_records_(most_records),
      source_(source),
      scanner_(delimiter),
      record_(choices, sign) {}

bool header_search::feed(std::string_view bytes, bool scan_bytes) {
  // Checked before the run is appended, so held_ never grows past the limit.
  if (held_.size() + bytes.size() > kMostHeldBytes) {
    const std::string limit = "the header is looked for in the first " +
                              std::to_string(kMostHeldBytes >> 20) + " MiB only";
    // Without a finished record there is no closest one to name, so this case has a message of its
    // own.
    if (records_ == 0) {
      std::string names;
      for (const column_choice& choice : specs_) {
        if (choice.by_name()) {
          names.append(names.empty() ? "" : ", ").append(quoted_name(choice.name));
        }
      }
      throw input_error(source_ + ": no record ends in the first " +
                        std::to_string(kMostHeldBytes >> 20) + " MiB, so none holds the columns " +
                        "asked for (" + names + "); " + limit);
    }
    not_found(" (" + limit + ")");
  }
  // Cell positions count from the start of the run, so the size held before it turns them into
  // positions in held_: after 100 held bytes, a cell end of 40 is 140.
  const std::size_t offset = held_.size();
  held_.append(bytes);
  // Bytes that are not scanned still count as held, and so come out at the front of passed().
  if (scan_bytes) {
    scan(bytes, false, offset);
  }
  return found_;
}

bool header_search::finish() {
  // An empty last run lets the scanner close a record that has no line end.
  scan({}, true, held_.size());
  if (!found_ && records_ == 0) {
    // No record at all (an empty input, blank lines): nothing to look for.
    found_ = true;
    // Everything held passes through and rest() is empty.
    header_end_ = held_.size();
  }
  if (!found_) {
    not_found();
  }
  return found_;
}

void header_search::scan(std::string_view bytes, bool final, std::size_t offset) {
  if (found_) {
    return;
  }
  scanner_.scan(bytes, final, [&](const csv_cell& cell) { on_cell(cell, offset); });
  // Checked after the scan, so the last record allowed can still be the header: with a limit of 3,
  // the third is matched before the search gives up.
  if (!found_ && records_ >= most_records_) {
    not_found();
  }
}

void header_search::on_cell(const csv_cell& cell, std::size_t offset) {
  // One run can hold many records, and the scanner goes on to its end. Cells after the header or
  // past the limit are dropped here.
  if (found_ || records_ >= most_records_) {
    return;
  }
  const encoding_converter::result converted = to_utf8_.convert(cell.content);
  // UTF-8 passes through the conversion unchecked.
  invalid_cells_ = invalid_cells_ || converted.status != hostsim::status_code::ok ||
                   (to_utf8_.passes_through() && !is_utf8(cell.content));
  // A cell that cannot be converted is added as its raw bytes, since leaving it out would shift
  // the column numbers of the cells after it.
  record_.add(converted.status == hostsim::status_code::ok ? converted.text : cell.content);
  if (cell.ended_by == cell_end::delimiter) {
    return;
  }
  // Counted before the match, so that the first record is offered as number 1.
  ++records_;
  const header_match match = match_header(record_, specs_, sign_);
  switch (match.kind) {
    case header_match::outcome::found:
      found_ = true;
      // The header's line end passes through with it.
      header_end_ = offset + cell.end;
      // The whole run is in held_ already, so the line end can be looked at here. "\r\n", a lone
      // "\r" and a lone "\n" are each taken.
      if (header_end_ < held_.size() && held_[header_end_] == '\r') {
        ++header_end_;
      }
      if (header_end_ < held_.size() && held_[header_end_] == '\n') {
        ++header_end_;
      }
      // The columns ascend, so the last one sets the size: columns 1 and 3 give false, true,
      // false, true.
      chosen_.listed.assign(match.columns.empty() ? 0 : match.columns.back() + 1, false);
      for (const std::size_t column : match.columns) {
        chosen_.listed[column] = true;
      }
      // Taken over now, because clear() below sets the record's counts to 0.
      header_cells_ = record_.cells();
      header_filled_ = record_.filled_cells();
      sign_column_ = match.sign_column;
      break;
    case header_match::outcome::error:
      // The record held every name, so it ends the search; later records are not tried.
      throw input_error(source_ + ": " + match.error);
    case header_match::outcome::not_header:
      closest_.offer(records_, record_, match);
      break;
  }
  record_.clear();
}

void header_search::not_found(std::string_view why) const {
  std::string text = source_ + ": " + closest_.message(specs_, records_, sign_);
  text.append(why);
  text.append("; the cells were split at ").append(delimiter_name(delimiter_));
  text.append(delimiter_found_ ? ", the delimiter found in the first records (--delimiter sets "
                                 "another)"
                               : ", as --delimiter says");
  // Names typed in UTF-8 are compared with the cells as read in the input's
  // encoding: a wrong one keeps them apart.
  if (!names_utf8(to_utf8_.from())) {
    text.append("; the cells were read as ").append(to_utf8_.from());
    text.append(" (--input-encoding names another)");
  } else if (invalid_cells_) {
    text.append("; cells were not UTF-8 (--input-encoding names their encoding)");
  }
  throw input_error(text);
}

// A view into held_, like rest(): together they cover all bytes held, and another feed() may
// invalidate both.
std::string_view header_search::passed() const noexcept {
  return std::string_view(held_).substr(0, header_end_);
}

std::string_view header_search::rest() const noexcept {
  return std::string_view(held_).substr(header_end_);
}

// Two account lines and the header, each ending in "\n", give 3. Line feeds inside quoted cells
// count as well.
std::uint64_t header_search::rest_line_feeds_before() const noexcept {
  return static_cast<std::uint64_t>(
      std::count(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(header_end_), '\n'));
}

}  // namespace eurox
