// Counts of a run of fields, summed chunk by chunk in input order, so that
// every --jobs reports the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "field/field_outcome.hpp"

namespace eurox {

struct chunk_totals {
  std::uint64_t fields = 0;
  std::uint64_t refused = 0;
  // Read by the module, but no plain European number (see plain_number_check).
  std::uint64_t lenient = 0;
  // The most cells a CSV record had.
  std::size_t widest = 0;
  // CSV quotes the input ended inside of: what followed them passed unread.
  std::uint64_t unclosed_quotes = 0;

  void count(const field_outcome& outcome) noexcept {
    ++fields;
    refused += outcome.read() ? 0 : 1;
    lenient += outcome.lenient ? 1 : 0;
  }

  chunk_totals& operator+=(const chunk_totals& other) noexcept {
    fields += other.fields;
    refused += other.refused;
    lenient += other.lenient;
    widest = std::max(widest, other.widest);
    unclosed_quotes += other.unclosed_quotes;
    return *this;
  }
};

}  // namespace eurox
