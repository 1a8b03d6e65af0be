// A sink that keeps what the CSV stages give for each chosen cell, for a
// data frame: its place, its value (NaN for a missing value and a refusal)
// and, for a refusal, its status, reason and text. The CSV stages decide
// every cell as they do for `eurox read --csv`: the records kept unread for
// their count of cells, the sign column, the cells too long to hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/field_sink.hpp"

namespace morvanel_python {

struct collected_cell {
  std::uint64_t line;  // on which its record begins
  std::size_t column;  // from 1
  double value;
  // Index into refusals, or kNotRefused.
  std::size_t refusal;
};

inline constexpr std::size_t kNotRefused = static_cast<std::size_t>(-1);

struct collected_refusal {
  std::optional<std::uint32_t> status;
  std::string reason;
  std::string text;  // the cell's content in the input's encoding (its first bytes, when long)
};

class collecting_sink final : public eurox::field_sink {
 public:
  bool needs_every_line() const noexcept override { return true; }
  void field(std::string& out, std::string& messages, const eurox::field_place& place,
             std::string_view content, std::string_view raw, const eurox::field_outcome& outcome,
             std::size_t whole_length = std::string_view::npos) override;
  void kept(std::string& out, const eurox::field_place& place, std::string_view content,
            std::size_t whole_length, std::string_view why) override;
  void passed_too_long(std::string& out, std::string& messages, const eurox::field_place& place,
                       std::string_view content, const eurox::field_outcome& outcome,
                       std::size_t whole_length) override;

  std::vector<collected_cell> cells;
  std::vector<collected_refusal> refusals;

 private:
  void refused(const eurox::field_place& place, std::optional<std::uint32_t> status,
               std::string reason, std::string_view content);
};

}  // namespace morvanel_python
