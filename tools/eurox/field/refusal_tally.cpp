#include "field/refusal_tally.hpp"

#include <algorithm>

#include "common/ascii_text.hpp"

namespace eurox {

std::string_view placeholder_text(std::string_view field) noexcept {
  const std::string_view trimmed = trim_blanks(field);
  if (trimmed.size() > kMostPlaceholderBytes ||
      std::any_of(trimmed.begin(), trimmed.end(), is_digit)) {
    return {};
  }
  return trimmed;
}

void refusal_tally::add(const field_outcome& outcome, std::string_view field) {
  refusal_reason reason;
  reason.kind = outcome.kind;
  if (outcome.kind == outcome_kind::refused_by_check ||
      outcome.kind == outcome_kind::not_as_meant) {
    reason.check.assign(outcome.reason);
  } else {
    // Whichever of status and check is not set keeps its default, so it cannot split equal
    // reasons.
    reason.status = outcome.status;
  }
  reason.placeholder.assign(placeholder_text(field));
  add(reason, 1);
}

void refusal_tally::add_unread(std::string_view why, std::uint64_t count) {
  // Named by its reason alone, as the fields not read as meant are.
  refusal_reason reason;
  reason.kind = outcome_kind::not_as_meant;
  reason.check.assign(why);
  add(reason, count);
}

void refusal_tally::add(const refusal_reason& reason, std::uint64_t count) {
  // The size before the push is the new entry's index; entries are never removed, so stored
  // indexes stay right.
  const auto [place, added] = index_.try_emplace(reason, entries_.size());
  if (added) {
    entries_.push_back(entry{reason, 0});
  }
  entries_[place->second].count += count;
}

refusal_tally& refusal_tally::operator+=(const refusal_tally& other) {
  for (const entry& counted : other.entries_) {
    add(counted.reason, counted.count);
  }
  return *this;
}

}  // namespace eurox
