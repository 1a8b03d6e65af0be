// A deterministic corpus of amounts for the benchmarks: every field once in
// the European form the EUROX reader takes (WINDOWS-1252 bytes; the euro sign
// is 0x80, shown as <80> below) and once in the plain form that
// std::from_chars reads to the same value.
//
//   kind               European form        plain form
//   plain_integer      48213                48213
//   grouped_amount     1.234.567,89         1234567.89
//   euro_sign          <80>1.234,56         1234.56
//   euro_sign_blank    <80> 12,50           12.50
//   leading_blanks     "   7.305,10"        7305.10
//   minus              -1.234,56            -1234.56
//   parentheses        (99,95)              -99.95
//   percentage         12,5%                12.5
//   long_digits        12.345.678.901,234   12345678901.234   (13 to 15 digits)
//   zero               0,00                 0.00
//
// The same seed yields the same fields on every platform: the generator uses
// its own integer arithmetic, no standard distribution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel_bench {

inline constexpr std::uint64_t kDefaultSeed = 0x5EED2026EC0ull;
inline constexpr std::size_t kDefaultFieldCount = 1'000'000;
inline constexpr unsigned char kEuroSign1252 = 0x80;

enum class field_kind : std::uint8_t {
  plain_integer,
  grouped_amount,
  euro_sign,
  euro_sign_blank,
  leading_blanks,
  minus,
  parentheses,
  percentage,
  long_digits,
  zero,
};
inline constexpr int kFieldKindCount = 10;

std::string_view kind_name(field_kind kind) noexcept;

class corpus_generator {
 public:
  explicit corpus_generator(std::uint64_t seed = kDefaultSeed) noexcept;

  // Appends the next field to both strings, without separator; returns its kind.
  field_kind next(std::string& european, std::string& plain);

 private:
  std::uint64_t random() noexcept;
  std::uint32_t below(std::uint32_t bound) noexcept;  // 0 .. bound - 1
  void digits(std::string& out, int count, bool leading_nonzero);

  std::uint64_t state_;
};

struct field_ref {
  std::uint32_t offset;
  std::uint32_t length;
};

// A corpus in memory: each form's fields back to back in one buffer.
struct corpus {
  std::string european_bytes;  // WINDOWS-1252
  std::string plain_bytes;
  std::vector<field_ref> european;
  std::vector<field_ref> plain;
  std::vector<field_kind> kinds;

  std::size_t size() const noexcept { return kinds.size(); }
  std::string_view european_field(std::size_t i) const noexcept {
    return {european_bytes.data() + european[i].offset, european[i].length};
  }
  std::string_view plain_field(std::size_t i) const noexcept {
    return {plain_bytes.data() + plain[i].offset, plain[i].length};
  }
};

corpus make_corpus(std::size_t count, std::uint64_t seed = kDefaultSeed);

// The corpus holds ASCII and the euro sign only; this writes it as UTF-8.
void append_as_utf8(std::string& out, std::string_view windows_1252);

}  // namespace morvanel_bench
