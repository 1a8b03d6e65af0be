// The refusals of a run counted by reason, for the summary at its end. A
// reason is the kind of refusal with its status or the check's reason; a
// short text without digits (a placeholder such as "-", ".", "x", "n/a")
// is counted apart under its reason, so that the summary can name it.
//
// Tallies are summed chunk by chunk in input order; an entry's place is
// where its reason was first met in the input, the same for every --jobs.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "field/field_outcome.hpp"

namespace eurox {

// Texts of at most this many bytes (blanks around them aside) and no digit
// are counted as placeholders.
inline constexpr std::size_t kMostPlaceholderBytes = 4;

struct refusal_reason {
  outcome_kind kind = outcome_kind::refused_by_module;
  hostsim::status status = hostsim::status_code::ok;  // for the module's and the host's refusals
  std::string check;                                  // refused_by_check, not_as_meant: the reason
  std::string placeholder;  // the field, trimmed, when it is one; in the input's encoding

  auto operator<=>(const refusal_reason&) const = default;
};

class refusal_tally {
 public:
  struct entry {
    refusal_reason reason;
    std::uint64_t count = 0;
  };

  // Counts a refused field (`field` as the input gave it).
  void add(const field_outcome& outcome, std::string_view field);
  // Counts `count` fields the tool refused for `why` without reading them.
  void add_unread(std::string_view why, std::uint64_t count);
  refusal_tally& operator+=(const refusal_tally& other);

  // In the order of their first refusal.
  const std::vector<entry>& entries() const noexcept { return entries_; }

 private:
  void add(const refusal_reason& reason, std::uint64_t count);

  std::vector<entry> entries_;
  std::map<refusal_reason, std::size_t> index_;  // into entries_
};

// The field, blanks around it aside, when it counts as a placeholder; else
// empty.
std::string_view placeholder_text(std::string_view field) noexcept;

}  // namespace eurox
