#include "csv/column_choice.hpp"

#include <algorithm>
#include <string_view>

namespace eurox {
bool any_by_name(std::span<const column_choice> choices) noexcept {
  return std::any_of(choices.begin(), choices.end(),
                     [](const column_choice& s) { return s.by_name(); });
}

std::string unreached_columns_message(std::span<const column_choice> choices, std::size_t widest) {
  std::string listed;
  for (const column_choice& choice : choices) {
    if (!choice.by_name() && choice.number > widest) {
      listed.append(listed.empty() ? "" : ", ").append(std::to_string(choice.number));
    }
  }
  if (listed.empty()) {
    return {};
  }
  return "--columns " + listed + ": no record reached that column (the widest had " +
         std::to_string(widest) + ")";
}

std::vector<bool> numbered_columns(std::span<const column_choice> choices) {
  std::vector<bool> chosen;
  for (const column_choice& choice : choices) {
    if (choice.by_name()) {
      continue;
    }
    if (chosen.size() < choice.number) {
      chosen.resize(choice.number, false);
    }
    chosen[choice.number - 1] = true;
  }
  return chosen;
}

}  // namespace eurox
