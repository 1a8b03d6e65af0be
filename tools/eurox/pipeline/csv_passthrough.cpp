#include "pipeline/csv_passthrough.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "common/ascii_text.hpp"
#include "csv/delimiter_finder.hpp"
#include "csv/header_match.hpp"
#include "output/messages.hpp"

namespace eurox {
namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;

// Neither NaN (the missing value is one) nor infinite.
bool finite(std::uint64_t bits) noexcept {
  return (bits & kExponentBits) != kExponentBits;
}

}  // namespace

csv_passthrough::csv_passthrough(field_reader& reader, outcome_printer& printer,
                                 const csv_columns& columns, encoding_converter& to_utf8,
                                 std::string_view source, std::uint64_t first_line)
    : reader_(reader),
      printer_(printer, columns.delimiter),
      columns_(columns),
      to_utf8_(to_utf8),
      source_(source),
      scanner_(columns.delimiter),
      line_(first_line),
      record_line_(first_line) {
  for (const std::string& value : columns_.sign_values) {
    longest_sign_value_ = std::max(longest_sign_value_, value.size());
  }
}

std::size_t csv_passthrough::pass(std::string_view bytes, bool final, std::string& out,
                                  std::string& messages) {
  std::size_t written = 0;  // bytes before this are in `out`
  std::size_t counted = 0;  // line feeds before this are in line_
  const auto count_lines = [&](std::size_t upto) {
    line_ += static_cast<std::uint64_t>(
        std::count(bytes.begin() + static_cast<std::ptrdiff_t>(counted),
                   bytes.begin() + static_cast<std::ptrdiff_t>(upto), '\n'));
    counted = upto;
  };
  std::size_t rest = scanner_.scan(bytes, final, [&](const csv_cell& cell) {
    if (cell.column == 0) {
      count_lines(cell.start);
      record_line_ = line_;
      in_record_ = true;
      record_start_ = cell.start;
      held_.clear();
      held_text_.clear();
      filled_ = 0;
      sign_text_.clear();
    }
    if (!cell.content.empty()) {
      filled_ = cell.column + 1;
    }
    if (cell.column == columns_.sign_column) {
      sign_text_.assign(cell.content);
    }
    if (columns_.chosen.contains(cell.column)) {
      hold(cell, bytes);
    }
    if (cell.ended_by != cell_end::delimiter) {
      totals_.widest = std::max(totals_.widest, cell.column + 1);
      in_record_ = false;
      end_record(bytes, cell.column + 1, written, out, messages);
    }
  });
  if (in_record_ || rest < bytes.size()) {
    // The record goes on in the next bytes (a cell not ended, or the one
    // after a delimiter at the very end): it is scanned again from its start.
    if (in_record_) {
      rest = record_start_;
    }
    in_record_ = false;
    scanner_.restart_record();
  }
  out.append(bytes, written, rest - written);
  count_lines(rest);
  return rest;
}

void csv_passthrough::hold(const csv_cell& cell, std::string_view bytes) {
  const char* text = cell.content.data();
  const std::less_equal<const char*> not_after;  // a total order, also for another buffer
  if (cell.content.empty() ||
      (not_after(bytes.data(), text) && not_after(text, bytes.data() + bytes.size()))) {
    held_.push_back({cell.start, cell.end,
                     cell.content.empty() ? 0 : static_cast<std::size_t>(text - bytes.data()),
                     cell.content.size(), false});
    return;
  }
  // A quoted cell with doubled quotes: its content is the scanner's, until
  // the next such cell.
  held_.push_back({cell.start, cell.end, held_text_.size(), cell.content.size(), true});
  held_text_.append(cell.content);
}

std::string_view csv_passthrough::text_of(const held_cell& cell,
                                          std::string_view bytes) const noexcept {
  const std::string_view from = cell.text_copied ? std::string_view(held_text_) : bytes;
  return from.substr(cell.text_at, cell.text_size);
}

// The counts agree when some count lies between each one's cells up to its
// last filled cell and all its cells: a record falls short of the header's
// filled cells, or has filled cells beyond all of the header's.
bool csv_passthrough::short_record(std::size_t cells) const noexcept {
  return cells < columns_.header_filled;
}

bool csv_passthrough::long_record() const noexcept {
  return columns_.header_cells != 0 && filled_ > columns_.header_cells;
}

bool csv_passthrough::sign_says_negative() {
  if (columns_.sign_values.empty() || trim_blanks(sign_text_).empty()) {
    return false;
  }
  const encoding_converter::result converted = to_utf8_.convert(sign_text_);
  // Folding keeps a text's length: most cells are told apart by it alone.
  if (converted.status != hostsim::status_code::ok ||
      trim_blanks(converted.text).size() > longest_sign_value_) {
    return false;
  }
  const std::string folded = fold_name(converted.text);
  return std::find(columns_.sign_values.begin(), columns_.sign_values.end(), folded) !=
         columns_.sign_values.end();
}

std::string csv_passthrough::quoted_cell(std::string_view text) {
  const encoding_converter::result converted = to_utf8_.convert(text);
  if (converted.status != hostsim::status_code::ok) {
    return "'" + visible(text, field_bytes::raw) + "'";
  }
  return quoted_name(converted.text);
}

void csv_passthrough::refuse_signed(std::string_view text, std::string& messages) {
  message_.assign("not read: the amount has a sign of its own, and sign column ")
      .append(columns_.sign_name)
      .append(" holds ")
      .append(quoted_cell(trim_blanks(sign_text_)))
      .append(": ");
  const encoding_converter::result converted = to_utf8_.convert(text);
  if (converted.status == hostsim::status_code::ok) {
    append_visible(message_, converted.text, field_bytes::utf8);
  } else {
    append_visible(message_, text, field_bytes::raw);
  }
  append_tool_message(messages, source_, record_line_, message_);
  totals_.count_tool_refusal("amount with a sign of its own in a signed record", 1);
}

void csv_passthrough::end_record(std::string_view bytes, std::size_t cells, std::size_t& written,
                                 std::string& out, std::string& messages) {
  if (held_.empty()) {
    return;
  }
  const bool too_short = short_record(cells);
  if (too_short || long_record()) {
    const bool any_filled =
        std::any_of(held_.begin(), held_.end(), [](const held_cell& c) { return c.text_size > 0; });
    if (!any_filled) {
      return;
    }
    // Kept as they stand: the bytes are copied with the rest of the record.
    // A short record is counted with its empty cells, a long one without.
    const std::size_t has = too_short ? cells : filled_;
    message_.assign("not read: record has ")
        .append(std::to_string(has))
        .append(has == 1 ? " cell" : " cells")
        .append(", the header ")
        .append(std::to_string(too_short ? columns_.header_filled : columns_.header_cells))
        .append(" (delimiter ")
        .append(delimiter_name(columns_.delimiter))
        .append("): ");
    for (std::size_t i = 0; i < held_.size(); ++i) {
      message_.append(i == 0 ? "" : ", ").append(quoted_cell(text_of(held_[i], bytes)));
    }
    append_tool_message(messages, source_, record_line_, message_);
    totals_.count_tool_refusal("record with another count of cells than the header", held_.size());
    return;
  }
  const bool negative = sign_says_negative();
  for (const held_cell& cell : held_) {
    const std::string_view text = text_of(cell, bytes);
    field_outcome outcome = reader_.read(text);
    if (negative && outcome.read() && finite(outcome.value_bits)) {
      if ((outcome.value_bits & kSignBit) != 0) {
        refuse_signed(text, messages);
        continue;  // the cell's bytes go out with the rest
      }
      if (outcome.value_bits != 0) {
        outcome.value_bits ^= kSignBit;
      }
    }
    out.append(bytes, written, cell.start - written);
    printer_.print(out, messages, field_place{source_, record_line_}, text,
                   bytes.substr(cell.start, cell.end - cell.start), outcome);
    totals_.count(outcome, text);
    written = cell.end;
  }
}

void csv_passthrough::feed(std::string_view bytes, std::string& out, std::string& messages) {
  if (carry_.empty()) {
    const std::size_t rest = pass(bytes, false, out, messages);
    carry_.assign(bytes.substr(rest));
    return;
  }
  carry_.append(bytes);
  const std::size_t rest = pass(carry_, false, out, messages);
  carry_.erase(0, rest);
}

void csv_passthrough::finish(std::string& out, std::string& messages) {
  const std::string last = std::move(carry_);
  carry_.clear();
  pass(last, true, out, messages);
}

}  // namespace eurox
