/*
 * Turns a run's tally of refusals into one line of text. The tally's entries are sorted by count
 * once, and that order serves both the reasons named and the search for recurring placeholders.
 * Placeholders are compared and counted as the input's own bytes, and converted to UTF-8 only to
 * be shown or suggested. The --na suggestion comes last, and only when recurring placeholders make
 * up more than half of the refusals.
 */
#include "output/refusal_summary.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/ascii_text.hpp"
#include "common/visible_text.hpp"
#include "input/encoding_converter.hpp"
#include "output/messages.hpp"

namespace eurox {
namespace {

constexpr std::string_view kTimes = "\xC3\x97";  // U+00D7

std::string reason_label(const refusal_reason& reason) {
  return refusal_reason_text(reason.kind, reason.status, reason.check);
}

// A text the shell passes as it is, or in single quotes.
std::string shell_word(std::string_view text) {
  // An empty text is not plain: it has to come out as '' or the shell would see no value at all.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) ||
           std::string_view("-_./:@%+,").find(c) != std::string_view::npos;
  });
  if (plain) {
    return std::string(text);
  }
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted.append("'\\''");
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

}  // namespace

// The entries are sorted through pointers into `totals`, which stays as it is.
std::string refusal_summary(const chunk_totals& totals, std::string_view input_encoding) {
  std::string line = refused_summary(totals.refused, totals.fields);
  std::vector<const refusal_tally::entry*> entries;
  for (const refusal_tally::entry& entry : totals.reasons.entries()) {
    entries.push_back(&entry);
  }
  if (entries.empty()) {
    return line;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto* a, const auto* b) { return a->count > b->count; });

  std::unique_ptr<encoding_converter> to_utf8;
  if (!names_utf8(input_encoding)) {
    to_utf8 = std::make_unique<encoding_converter>(input_encoding, "UTF-8");
  }
  // A placeholder as the user reads and types it; empty when it cannot be had.
  const auto typed = [&](const std::string& text) -> std::string {
    if (!to_utf8) {
      return text;
    }
    const encoding_converter::result converted = to_utf8->convert(text);
    return converted.status == hostsim::status_code::ok ? std::string(converted.text)
                                                        : std::string();
  };

  // Placeholders that recur, under whatever reasons, most common first.
  std::vector<std::pair<std::string, std::uint64_t>> recurring;
  for (const refusal_tally::entry* entry : entries) {
    if (entry->reason.placeholder.empty()) {
      continue;
    }
    // One placeholder may have entries under several reasons; their counts are added up here.
    const auto known = std::find_if(recurring.begin(), recurring.end(), [&](const auto& counted) {
      return counted.first == entry->reason.placeholder;
    });
    if (known == recurring.end()) {
      recurring.emplace_back(entry->reason.placeholder, entry->count);
    } else {
      known->second += entry->count;
    }
  }
  // Only after the adding up, so that a placeholder met once under each of two reasons counts as
  // met twice and stays.
  std::erase_if(recurring, [](const auto& counted) { return counted.second < 2; });
  // Sorted again, since adding up can change the order: "x" 5, "-" 4, "-" 3 gives "-" 7 before "x"
  // 5.
  std::stable_sort(recurring.begin(), recurring.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::uint64_t placeholders = 0;
  std::vector<std::string> suggested;
  for (const auto& [placeholder, count] : recurring) {
    placeholders += count;
    const std::string text = typed(placeholder);
    // A text that visible() would alter is not suggested, as the user could not type it from what
    // is shown.
    if (!text.empty() && visible(text, field_bytes::utf8) == text &&
        suggested.size() < kReasonsNamed) {
      suggested.push_back(text);
    }
  }

  std::uint64_t named = 0;
  for (std::size_t i = 0; i < entries.size() && i < kReasonsNamed; ++i) {
    const refusal_tally::entry& entry = *entries[i];
    const std::string text = typed(entry.reason.placeholder);
    named += entry.count;
    line.append(i == 0 ? ": " : ", ").append(grouped_count(entry.count)).append(" ");
    line.append(kTimes).push_back(' ');
    if (entry.reason.placeholder.empty()) {
      line.append(reason_label(entry.reason));
    } else {
      line.push_back('"');
      // When the conversion gave nothing, the placeholder's original bytes are shown as raw ones
      // instead.
      append_visible(line, text.empty() ? entry.reason.placeholder : text,
                     text.empty() ? field_bytes::raw : field_bytes::utf8);
      line.append("\" (").append(reason_label(entry.reason)).push_back(')');
    }
  }
  // What the named reasons leave over: with 10 refused and 8 named, ", 2 more".
  if (named < totals.refused) {
    line.append(", ").append(grouped_count(totals.refused - named)).append(" more");
  }
  // Strictly more than half, without a division: 6 of 10 passes (12 > 10), 5 of 10 does not.
  if (placeholders * 2 > totals.refused && !suggested.empty()) {
    line.append("; ");
    for (const std::string& text : suggested) {
      line.append("--na=").append(shell_word(text)).push_back(' ');
    }
    line.append("would read these placeholders as missing values");
  }
  return line;
}

}  // namespace eurox
