#include "pipeline/csv_passthrough.hpp"

#include <algorithm>
#include <utility>

namespace eurox {

csv_passthrough::csv_passthrough(field_reader& reader, outcome_printer& printer, char delimiter,
                                 const std::vector<bool>& chosen, std::string_view source,
                                 std::uint64_t first_line)
    : reader_(reader),
      printer_(printer, delimiter),
      source_(source),
      scanner_(delimiter),
      line_(first_line),
      record_line_(first_line),
      chosen_(chosen) {}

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
  const std::size_t rest = scanner_.scan(bytes, final, [&](const csv_cell& cell) {
    if (cell.column == 0) {
      count_lines(cell.start);
      record_line_ = line_;
    }
    if (cell.ended_by != cell_end::delimiter) {
      totals_.widest = std::max(totals_.widest, cell.column + 1);
    }
    if (selected(cell.column)) {
      out.append(bytes, written, cell.start - written);
      replace(cell, bytes.substr(cell.start, cell.end - cell.start), out, messages);
      written = cell.end;
    }
  });
  out.append(bytes, written, rest - written);
  count_lines(rest);
  return rest;
}

void csv_passthrough::replace(const csv_cell& cell, std::string_view raw, std::string& out,
                              std::string& messages) {
  const field_outcome outcome = reader_.read(cell.content);
  printer_.print(out, messages, field_place{source_, record_line_}, cell.content, raw, outcome);
  totals_.count(outcome, cell.content);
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
