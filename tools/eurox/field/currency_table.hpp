// The currencies that --currency names, and the signs Europe's locales write
// them with, taken from ICU's data by scripts/generate_currency_table.py into
// currency_table_data.cpp, so that no build needs ICU.
#pragma once

#include <span>
#include <string_view>

namespace eurox {

struct currency_symbol {
  std::string_view text;   // UTF-8, as the locales write it
  std::string_view codes;  // the codes of the currencies written so, likeliest first, by ' '
};

// Every ISO 4217 code ICU knows, current and past, in upper case, sorted.
std::span<const std::string_view> currency_codes() noexcept;

// Every symbol other than a code, sorted by its bytes.
std::span<const currency_symbol> currency_symbols() noexcept;

}  // namespace eurox
