#include "csv/delimiter_finder.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "common/ascii_text.hpp"
#include "common/visible_text.hpp"
#include "csv/csv_cell_scanner.hpp"

namespace eurox {
namespace {

// In the order that wins a tie.
constexpr std::array<char, 4> kCandidates{';', ',', '\t', '|'};

// What ends a number in a record split at ',': the other delimiters, a
// blank, a quote.
constexpr std::string_view kNumberEnds = ";\t| \"";

// "-1.234" or "12" at the cell's end: what comes before a decimal comma.
bool ends_in_whole_part(std::string_view cell) noexcept {
  // Split at ',', "01.02.2024;Miete;-500,00" has the first cell "01.02.2024;Miete;-500", of which
  // "-500" is looked at. A date such as "2024-02-01" fails below, as '-' is allowed only in front.
  const std::size_t from = cell.find_last_of(kNumberEnds);
  std::string_view part = from == std::string_view::npos ? cell : cell.substr(from + 1);
  if (!part.empty() && (part.front() == '-' || part.front() == '+' || part.front() == '(')) {
    part.remove_prefix(1);
  }
  return !part.empty() && is_digit(part.front()) && is_digit(part.back()) &&
         std::all_of(part.begin(), part.end(), [](char c) { return is_digit(c) || c == '.'; });
}

// "50", "50-" or "50)" at the cell's start: what comes after one.
bool starts_with_decimals(std::string_view cell) noexcept {
  // "56;EUR" gives "56"; without any of these characters the whole cell is taken.
  std::string_view part = cell.substr(0, cell.find_first_of(kNumberEnds));
  if (!part.empty() && (part.back() == '-' || part.back() == ')')) {
    part.remove_suffix(1);
  }
  return !part.empty() && std::all_of(part.begin(), part.end(), is_digit);
}

// The most records that agree on one count of cells, among `counts` (above
// `least` cells).
std::size_t most_agreeing(std::vector<std::size_t> counts, std::size_t least) {
  std::sort(counts.begin(), counts.end());
  std::size_t most = 0;
  for (auto run = counts.begin(); run != counts.end();) {
    const auto next = std::upper_bound(run, counts.end(), *run);
    if (*run > least) {
      most = std::max(most, static_cast<std::size_t>(next - run));
    }
    run = next;
  }
  return most;
}

struct split {
  std::size_t records = 0;
  // Records with the most common count of cells above one.
  std::size_t agreeing = 0;
  // Split at ',': whether records hold two cells next to each other that are
  // the halves of a number, and whether their counts of cells agree better
  // with each such pair taken as one number than as two cells. Agreeing
  // better or as well (each record a number alone), the ',' is the decimal
  // sign; a ',' file whose records hold such pairs by chance ("0,1200") and
  // split into the header's count is split at ','.
  bool with_decimal_comma = false;
  bool agrees_as_decimal_comma = false;
};

split split_by(char delimiter, std::string_view start, bool whole) {
  csv_cell_scanner scanner(delimiter);
  std::vector<std::size_t> counts;
  std::vector<std::size_t> joined_counts;  // with each pair of halves one cell
  std::size_t cells = 0;
  std::size_t pairs = 0;
  bool after_whole_part = false;  // the cell before ends in one, unquoted
  split result;
  scanner.scan(start, whole, [&](const csv_cell& cell) {
    if (counts.size() == kDelimiterSampleRecords) {
      return;
    }
    ++cells;
    if (delimiter == ',') {
      const bool quoted = start[cell.start] == '"';
      if (after_whole_part && !quoted && starts_with_decimals(cell.content)) {
        ++pairs;
        after_whole_part = false;  // "1,5,7": one pair, the 7 a cell of its own
      } else {
        after_whole_part = !quoted && ends_in_whole_part(cell.content);
      }
    }
    if (cell.ended_by == cell_end::delimiter) {
      return;
    }
    counts.push_back(cells);
    joined_counts.push_back(cells - pairs);
    result.with_decimal_comma = result.with_decimal_comma || (cells > 1 && pairs > 0);
    cells = 0;
    pairs = 0;
    after_whole_part = false;
  });
  result.records = counts.size();
  result.agreeing = most_agreeing(counts, 1);
  result.agrees_as_decimal_comma =
      result.with_decimal_comma && most_agreeing(joined_counts, 0) >= most_agreeing(counts, 0);
  return result;
}

}  // namespace

char find_delimiter(std::string_view start, bool whole) {
  if (!whole) {
    start = start.substr(0, kDelimiterSampleBytes);
  }
  std::array<split, kCandidates.size()> splits;
  for (std::size_t i = 0; i < kCandidates.size(); ++i) {
    splits[i] = split_by(kCandidates[i], start, whole);
  }
  bool comma_is_decimal = false;
  for (const split& s : splits) {
    comma_is_decimal = comma_is_decimal || s.agrees_as_decimal_comma;
  }
  char found = kCandidates[0];
  std::size_t most = 0;
  for (std::size_t i = 0; i < kCandidates.size(); ++i) {
    if (kCandidates[i] == ',' && comma_is_decimal) {
      continue;
    }
    if (splits[i].agreeing > most) {
      most = splits[i].agreeing;
      found = kCandidates[i];
    }
  }
  return found;
}

std::string delimiter_name(char delimiter) {
  if (delimiter == '\t') {
    return "tab";
  }
  return "'" + visible(std::string_view(&delimiter, 1), field_bytes::utf8) + "'";
}

std::size_t delimiter_finding_boundary::whole_records(std::string_view bytes) {
  if (!records_) {
    if (bytes.size() < kDelimiterSampleBytes) {
      return 0;
    }
    records_.emplace(find_delimiter(bytes, false));
  }
  // The new boundary is given the bytes from their beginning, as 0 was returned for them until
  // now.
  return records_->whole_records(bytes);
}

std::size_t delimiter_finding_boundary::whole_records_before_failure(std::string_view bytes) {
  if (!records_) {
    // Not as whole input, even when the sample is short: the failure may have cut the last record,
    // which then stays out of the counts.
    records_.emplace(find_delimiter(bytes, false));
  }
  return records_->whole_records(bytes);
}

void delimiter_finding_boundary::drop(std::size_t length) {
  // Before the delimiter is found there is no boundary whose position would have to follow.
  if (records_) {
    records_->drop(length);
  }
}

char delimiter_finding_boundary::settle(std::string_view whole_input) {
  if (!records_) {
    records_.emplace(find_delimiter(whole_input, true));
  }
  return records_->delimiter();
}

}  // namespace eurox
