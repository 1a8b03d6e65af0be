// The run's summary line from the refusals counted chunk by chunk: the three
// most common reasons, the rest as a count, and --na for recurring
// placeholders when they are most of the refusals.
#include "output/refusal_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field/checked_reading.hpp"
#include "hostsim/status.hpp"

namespace {

using eurox::field_outcome;
using eurox::outcome_kind;

// Only the status is given here; the wording of the reason comes from the summary.
field_outcome by_module(hostsim::status status) {
  field_outcome outcome;
  outcome.kind = outcome_kind::refused_by_module;
  outcome.status = status;
  return outcome;
}

// A refusal by the checked reading carries its own wording instead of a status, and the summary
// prints that text as it stands.
field_outcome not_as_meant(std::string_view reason) {
  field_outcome outcome;
  outcome.kind = outcome_kind::not_as_meant;
  outcome.reason = reason;
  return outcome;
}

// The summaries below word these two as "sign without digits" and "text is not a number".
const field_outcome kSign = by_module(0x8001D828);
const field_outcome kText = by_module(0x8000A008);

// Counts each refusal with its field's text, then adds `read` fields that were not refused.
// count() raises the number of fields itself, so only the fields read are added here: seven
// refusals and `read` = 3 give "7 of 10".
eurox::chunk_totals counted(const std::vector<std::pair<field_outcome, std::string>>& fields,
                            std::uint64_t read = 0) {
  eurox::chunk_totals totals;
  for (const auto& [outcome, field] : fields) {
    totals.count(outcome, field);
  }
  totals.fields += read;
  return totals;
}

// Four fields are refused as text, but "x" is counted apart from Betrag, Saldo and Konto, which
// leaves 3 under the plain reason. The sign and "x" then have one refusal each; the sign was met
// first and takes the third place, so "x" becomes the "1 more". The field " - " is shown without
// its blanks.
TEST(RefusalSummary, NamesTheMostCommonReasonsAndCountsTheRest) {
  const eurox::chunk_totals totals = counted({{kText, "Betrag"},
                                              {not_as_meant("a date, not a number"), "31.12.2024"},
                                              {kText, "Saldo"},
                                              {kSign, " - "},
                                              {kText, "x"},
                                              {not_as_meant("a date, not a number"), "1.1.24"},
                                              {kText, "Konto"}},
                                             3);
  EXPECT_EQ(eurox::refusal_summary(totals, "UTF-8"),
            "7 of 10 fields refused: 3 \xC3\x97 text is not a number, 2 \xC3\x97 a date, not a "
            "number, 1 \xC3\x97 \"-\" (sign without digits), 1 more");
}

// Ties keep the order in which their reasons were first met, also when
// chunks are summed.
TEST(RefusalSummary, TiesKeepTheOrderOfTheInput) {
  eurox::chunk_totals totals = counted({{kSign, "-"}, {kText, "x"}});
  // The second chunk meets "x" before "-", yet "-" stays in front because the first chunk met it
  // first. Both come to 2, and "abc1" falls under the plain reason with 1. The two placeholders
  // make up 4 of the 5 refusals, enough for the --na suggestion.
  totals += counted({{kText, "x"}, {kSign, "-"}, {kText, "abc1"}});
  EXPECT_EQ(eurox::refusal_summary(totals, "UTF-8"),
            "5 of 5 fields refused: 2 \xC3\x97 \"-\" (sign without digits), 2 \xC3\x97 \"x\" "
            "(text is not a number), 1 \xC3\x97 text is not a number; --na=- --na=x would read "
            "these placeholders as missing values");
}

// Both conditions must hold for a suggestion. In the first case each text occurs once; in the
// second "-" recurs, but 2 of 4 refusals is only half, which is not most. In the third the three
// texts make up all 6 refusals, and "it's" has to be written 'it'\''s': the quote is closed, an
// escaped quote added, and the quote opened again.
TEST(RefusalSummary, SuggestsOnlyRecurringPlaceholdersThatAreMostRefusals) {
  // Once each: a header's titles, no placeholders.
  EXPECT_EQ(eurox::refusal_summary(counted({{kText, "Wert"}, {kSign, "-"}}), "UTF-8"),
            "2 of 2 fields refused: 1 \xC3\x97 \"Wert\" (text is not a number), 1 \xC3\x97 \"-\" "
            "(sign without digits)");
  // Recurring, but not most of the refusals.
  EXPECT_EQ(eurox::refusal_summary(
                counted({{kSign, "-"}, {kSign, "-"}, {kText, "1x"}, {kText, "2x"}}), "UTF-8"),
            "4 of 4 fields refused: 2 \xC3\x97 \"-\" (sign without digits), 2 \xC3\x97 text is "
            "not a number");
  // A placeholder met under two reasons is one; texts the shell would take
  // apart are quoted.
  EXPECT_EQ(
      eurox::refusal_summary(counted({{kText, "n a"},
                                      {kText, "n a"},
                                      {not_as_meant(eurox::kNoDigits), "."},
                                      {kText, "it's"},
                                      {kText, "it's"},
                                      {not_as_meant(eurox::kNoDigits), "."}}),
                             "UTF-8"),
      "6 of 6 fields refused: 2 \xC3\x97 \"n a\" (text is not a number), 2 \xC3\x97 \".\" (no "
      "digits to read), 2 \xC3\x97 \"it's\" (text is not a number); --na='n a' --na=. "
      "--na='it'\\''s' would read these placeholders as missing values");
}

// The second argument tells how the field's bytes are to be read: 0xA7 in ISO-8859-1 is U+00A7,
// which is C2 A7 in UTF-8. The --na suggestion must hold the converted form too, not the raw byte.
TEST(RefusalSummary, ShowsPlaceholdersOfAnotherEncodingInUtf8) {
  EXPECT_EQ(eurox::refusal_summary(counted({{kText, "\xA7"}, {kText, "\xA7"}}), "ISO-8859-1"),
            "2 of 2 fields refused: 2 \xC3\x97 \"\xC2\xA7\" (text is not a number); "
            "--na='\xC2\xA7' would read these placeholders as missing values");
}

TEST(RefusalSummary, WithoutRefusalsIsTheCountAlone) {
  EXPECT_EQ(eurox::refusal_summary(counted({}, 4), "UTF-8"), "0 of 4 fields refused");
}

}  // namespace
