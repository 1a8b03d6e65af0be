// The notation of each chosen column of a CSV input, judged from its first
// records: the first kDelimiterSampleRecords records after the header that
// end within kDelimiterSampleBytes of it, the look-ahead the delimiter is
// found in. It runs on the thread that feeds the readers, before any chunk
// is read, so every --jobs reads with the same notations.
#pragma once

#include <string_view>
#include <vector>

#include "csv/column_choice.hpp"
#include "field/cell_notation.hpp"

namespace eurox {

// The notations of the columns up to the widest of the records that begin
// `records` (whole records, the rest of the input after them unknown
// unless `whole`); a column not chosen is european (not read).
std::vector<column_notation> judge_column_notations(std::string_view records, char delimiter,
                                                    const column_set& chosen, bool whole);

}  // namespace eurox
