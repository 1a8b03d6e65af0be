#include "collecting_sink.hpp"

#include <limits>
#include <utility>

#include "field_batch.hpp"

namespace morvanel_python {

void collecting_sink::refused(const eurox::field_place& place, std::optional<std::uint32_t> status,
                              std::string reason, std::string_view content) {
  cells.push_back(
      {place.line, place.column, std::numeric_limits<double>::quiet_NaN(), refusals.size()});
  refusals.push_back({status, std::move(reason), std::string(content)});
}

void collecting_sink::field(std::string& out, std::string& messages,
                            const eurox::field_place& place, std::string_view content,
                            std::string_view raw, const eurox::field_outcome& outcome,
                            std::size_t whole_length) {
  static_cast<void>(out), static_cast<void>(messages), static_cast<void>(raw);
  static_cast<void>(whole_length);
  if (outcome.refused()) {
    refusal r = refusal_of(0, outcome);
    refused(place, r.status, std::move(r.reason), content);
    return;
  }
  cells.push_back({place.line, place.column, value_of(outcome), kNotRefused});
}

void collecting_sink::kept(std::string& out, const eurox::field_place& place,
                           std::string_view content, std::size_t whole_length,
                           std::string_view why) {
  static_cast<void>(out), static_cast<void>(whole_length);
  if (why.empty()) {
    // Nothing in it that could be misread: a missing value.
    cells.push_back(
        {place.line, place.column, std::numeric_limits<double>::quiet_NaN(), kNotRefused});
    return;
  }
  refused(place, std::nullopt, std::string(why), content);
}

void collecting_sink::passed_too_long(std::string& out, std::string& messages,
                                      const eurox::field_place& place, std::string_view content,
                                      const eurox::field_outcome& outcome,
                                      std::size_t whole_length) {
  field(out, messages, place, content, content, outcome, whole_length);
}

}  // namespace morvanel_python
