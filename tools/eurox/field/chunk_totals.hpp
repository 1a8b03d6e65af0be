// Counts of a run of fields, summed chunk by chunk in input order, so that
// every --jobs reports the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "field/field_outcome.hpp"
#include "field/refusal_tally.hpp"

namespace eurox {

struct chunk_totals {
  std::uint64_t fields = 0;
  std::uint64_t refused = 0;
  // Read by the module, but no plain European number (see plain_number_check).
  std::uint64_t lenient = 0;
  // The most cells a CSV record had.
  std::size_t widest = 0;
  // The refusals by reason.
  refusal_tally reasons;
  // The refusal messages they give: one per refused field, or per record
  // refused as a whole.
  std::uint64_t messages = 0;
  // CSV quotes the input ended inside of: what followed them passed unread.
  // An input has one at most, and it is said after the input's refusals, on
  // a line of its own that --max-messages does not count: the line on which
  // its quote opened.
  std::uint64_t unclosed_quotes = 0;
  std::uint64_t unclosed_quote_line = 0;

  // `field` as the input gave it.
  void count(const field_outcome& outcome, std::string_view field) {
    ++fields;
    lenient += outcome.lenient ? 1 : 0;
    if (outcome.refused()) {
      ++refused;
      ++messages;
      reasons.add(outcome, field);
    }
  }

  // `count` fields the tool refused for `why` without reading them, under
  // one message.
  void count_tool_refusal(std::string_view why, std::uint64_t count) {
    fields += count;
    refused += count;
    messages += 1;
    reasons.add_unread(why, count);
  }

  chunk_totals& operator+=(const chunk_totals& other) {
    fields += other.fields;
    refused += other.refused;
    lenient += other.lenient;
    widest = std::max(widest, other.widest);
    reasons += other.reasons;
    messages += other.messages;
    unclosed_quotes += other.unclosed_quotes;
    if (other.unclosed_quotes > 0) {
      unclosed_quote_line = other.unclosed_quote_line;
    }
    return *this;
  }
};

}  // namespace eurox
