// The reader's cleaning of a field of 1 to 32 bytes, in one pass without a
// branch on the text: ',' becomes '.', and the field's '.' (the thousands
// separators, which the swap of '.' and ',' makes commas), '$', '%', ')' and
// blanks are taken out. The text and length left in the work area are what a
// copy, the swap and squeeze_chars(work, n, ",$%) ", 5) leave.
#pragma once

#include <array>
#include <cstdint>

namespace morvanel {

inline constexpr std::int32_t kMostCleanedBytes = 32;

struct cleaned_field {
  std::int32_t length;           // bytes kept, at the start of the work area
  bool parenthesis_after_first;  // a '(' among the kept bytes but the first
};

namespace cleaning_detail {

constexpr bool taken_out(unsigned char byte) noexcept {
  return byte == '.' || byte == '$' || byte == '%' || byte == ')' || byte == ' ';
}

// What one byte value adds to the pass: bits 0-7 the byte it becomes, bit 8
// set when it is kept, bit 16 when it is a '('. Shifted down by 8 it is what
// the pass adds to its count of kept bytes (bits 0-7) and of '(' (bits 8-15).
inline constexpr std::array<std::uint32_t, 256> kByteRules = [] {
  std::array<std::uint32_t, 256> rules{};
  for (std::uint32_t value = 0; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    const std::uint32_t becomes = byte == ',' ? '.' : byte;
    rules[value] =
        becomes | std::uint32_t{!taken_out(byte)} << 8 | std::uint32_t{byte == '('} << 16;
  }
  return rules;
}();
static_assert(kByteRules['.'] == '.' && kByteRules[','] == ('.' | 1u << 8));
static_assert(kByteRules['('] == ('(' | 1u << 8 | 1u << 16) && kByteRules[')'] == ')');

}  // namespace cleaning_detail

// Cleans the n bytes (1 to 32) at `input` into `work` (n bytes). Every byte is
// stored at the write position, which moves on only past a kept one; one sum
// carries both counts, the kept bytes (at most 32) in its low byte.
[[gnu::always_inline]] inline cleaned_field clean_field(unsigned char* work,
                                                        const unsigned char* input,
                                                        std::int32_t n) noexcept {
  std::uint32_t counts = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t rule = cleaning_detail::kByteRules[input[i]];
    work[counts & 0xFF] = static_cast<unsigned char>(rule);
    counts += rule >> 8;
  }
  const auto length = static_cast<std::int32_t>(counts & 0xFF);
  const std::uint32_t parentheses = counts >> 8;
  return {length, length > 0 && parentheses > std::uint32_t{work[0] == '('}};
}

}  // namespace morvanel
