// The currency signs the checked reading finds in a field, in the input's
// encoding: every ISO 4217 code (in any case) and every symbol of the
// currency table, but for the euro its signs as the module takes them. Each is
// named or not: a named currency's sign is taken off a field, any other's
// makes the field refused with the --currency option that reads it. Without
// --currency the euro alone is named.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eurox {

class currency_signs {
 public:
  struct found {
    std::size_t length = 0;  // 0: no currency sign here
    bool named = false;
    std::string_view codes;  // the currencies it is, likeliest first, separated by ' '
  };

  // The euro alone named, its signs as UTF-8 writes them.
  currency_signs();

  // `named`: the codes --currency names, in upper case and in the table;
  // empty names the euro. The signs are looked for as `input_encoding`
  // writes them (a symbol it has no form of is left out). The euro's sign is
  // the module's, as the host's encoding has it, not the table's U+20AC:
  // `euro`, and `euro_in_front`, what else the module takes for it in front
  // (a letter such as 'E'), as the input writes them.
  currency_signs(std::span<const std::string> named, std::string_view input_encoding,
                 std::string_view euro, std::span<const std::string> euro_in_front);

  // The sign that `text` holds at `at` (the longest), with no ASCII letter
  // touching a letter of it on either side. Signs of the euro the module
  // takes in front only (a letter) count only where `in_front`.
  found at(std::string_view text, std::size_t at, bool in_front) const noexcept;

  bool euro_named() const noexcept { return euro_named_; }

  // What is named, for a message: "the euro", "SEK", "SEK or NOK".
  const std::string& named_text() const noexcept { return named_text_; }

 private:
  static constexpr std::string_view kEuroCode = "EUR";

  struct sign {
    std::string text;
    std::string_view codes;
    bool named = false;
    bool in_front_only = false;
  };
  void name(std::span<const std::string> named);
  bool names_any(std::string_view codes) const noexcept;
  void add(std::string text, std::string_view codes, bool in_front_only);
  // Orders the signs longest first and indexes them by their first byte.
  void finish();
  found code_at(std::string_view text, std::size_t at) const noexcept;

  std::vector<std::string_view> named_;  // sorted, views of the table's codes
  bool euro_named_ = false;
  std::string named_text_;
  std::vector<sign> signs_;
  std::array<bool, 256> starts_{};
};

}  // namespace eurox
