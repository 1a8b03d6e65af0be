// The delimiter of a CSV input read without --delimiter: the one of ';', ',',
// tab and '|' that splits the most of the first records into the same number
// of cells, more than one (quotes followed as the cell scanner follows them).
// On a tie the earlier of ';', ',', tab, '|' wins. A ',' is no delimiter
// where it is the decimal sign: where records split at ',' hold two unquoted
// cells next to each other that are the halves of a number ("...;-1.234" and
// "56;..."), and the records' counts of cells agree as well or better with
// each such pair taken as one number, as the whole records show. A ','
// file quotes such amounts; where it does not, its records split at ','
// into more cells than its header.
//
//   Datum;Text;Betrag / 01.02.2024;Miete;-500,00      ';'
//   Date,Text,Amount / 2024-02-01,Rent,-500.00        ','
//   Datum,Betrag / 01.02.2024,"-500,00"               ','
//   Data,Quantita,Importo / 30-12-2024,0,1200         ',' (every record 3 cells)
//   Datum<tab>Betrag / 01.02.2024<tab>-5,00           tab
//   -5,00 / 12,50                                     ';' (no delimiter at all)
//
// Account lines above a header split into other counts than the records
// below it, which are most. It looks at the first kDelimiterSampleRecords
// records that end within the input's first kDelimiterSampleBytes, so what
// it finds depends on those bytes only, never on how they were read; it
// runs on the thread that feeds the readers, so every --jobs finds the same.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "input/record_boundary.hpp"

namespace eurox {

inline constexpr std::size_t kDelimiterSampleBytes = 64 * 1024;
inline constexpr std::size_t kDelimiterSampleRecords = 50;

// The delimiter of an input that begins with `start`: at least its first
// kDelimiterSampleBytes, or, when `whole`, all of it. ';' when no candidate
// splits any record.
char find_delimiter(std::string_view start, bool whole);

// The delimiter as messages name it: "';'", "','", "'|'", "tab".
std::string delimiter_name(char delimiter);

// The record boundary of a CSV input whose delimiter is to be found: it holds
// every record back until the first kDelimiterSampleBytes have come, finds
// the delimiter in them, and from then on is a csv_record_boundary for it.
class delimiter_finding_boundary final : public record_boundary {
 public:
  std::size_t whole_records(std::string_view bytes) override;
  void drop(std::size_t length) override;
  // The delimiter is found in what came before the failure.
  std::size_t whole_records_before_failure(std::string_view bytes) override;

  // For an input that ended before kDelimiterSampleBytes had come (its first
  // run was handed out without a boundary): finds the delimiter in all of it.
  // Returns the delimiter found, at once when it was found before.
  char settle(std::string_view whole_input);

 private:
  std::optional<csv_record_boundary> records_;
};

}  // namespace eurox
