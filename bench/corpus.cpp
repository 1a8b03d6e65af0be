/*
 * Generates the benchmark fields from a seed, writing each one in a European form and in a plain
 * form of the same value. One draw from the generator picks the kind by its share in the mix
 * table, and further draws give digit strings from which both forms are written. Fields are
 * appended to two shared buffers without separators, so make_corpus notes the buffer sizes around
 * each call and keeps them as offset and length.
 */
#include "corpus.hpp"

#include <array>
#include <cstdlib>

namespace morvanel_bench {
namespace {

// Share of each kind in the corpus, in percent.
struct kind_weight {
  field_kind kind;
  std::uint32_t percent;
  std::string_view name;
};

// Entries must stand in the order of field_kind, because kind_name uses the enum value as an index
// here. The assertion below checks only the sum of the shares.
constexpr std::array<kind_weight, kFieldKindCount> kMix{{
    {field_kind::plain_integer, 14, "plain_integer"},
    {field_kind::grouped_amount, 22, "grouped_amount"},
    {field_kind::euro_sign, 10, "euro_sign"},
    {field_kind::euro_sign_blank, 8, "euro_sign_blank"},
    {field_kind::leading_blanks, 8, "leading_blanks"},
    {field_kind::minus, 10, "minus"},
    {field_kind::parentheses, 7, "parentheses"},
    {field_kind::percentage, 7, "percentage"},
    {field_kind::long_digits, 10, "long_digits"},
    {field_kind::zero, 4, "zero"},
}};

constexpr std::uint32_t mix_total() {
  std::uint32_t total = 0;
  for (const auto& entry : kMix) {
    total += entry.percent;
  }
  return total;
}
static_assert(mix_total() == 100);

// Writes the integer digits with '.' between groups of three.
void append_grouped(std::string& out, std::string_view integer_digits) {
  // A dot goes before a digit when the digits left, itself included, are a multiple of three:
  // 1234567 has n = 7, so dots precede i = 1 and i = 4, giving 1.234.567.
  const std::size_t n = integer_digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) {
      out += '.';
    }
    out += integer_digits[i];
  }
}

}  // namespace

std::string_view kind_name(field_kind kind) noexcept {
  return kMix[static_cast<std::size_t>(kind)].name;
}

corpus_generator::corpus_generator(std::uint64_t seed) noexcept : state_(seed) {}

// splitmix64: small, fast, and the same sequence everywhere.
std::uint64_t corpus_generator::random() noexcept {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t corpus_generator::below(std::uint32_t bound) noexcept {
  // Takes the upper 32 bits of the draw; bound must not be 0, as it is the divisor.
  return static_cast<std::uint32_t>((random() >> 32) % bound);
}

void corpus_generator::digits(std::string& out, int count, bool leading_nonzero) {
  for (int i = 0; i < count; ++i) {
    const bool first = i == 0 && leading_nonzero;
    out += static_cast<char>('0' + (first ? 1 + below(9) : below(10)));
  }
}

// Every draw advances the one state, so adding, removing or reordering draws changes all later
// fields of a seed.
field_kind corpus_generator::next(std::string& european, std::string& plain) {
  // Walks the shares by subtraction: a pick of 40 becomes 26 after plain_integer and 4 after
  // grouped_amount, which is below 10 and selects euro_sign.
  std::uint32_t pick = below(100);
  field_kind kind = kMix.back().kind;
  for (const auto& entry : kMix) {
    if (pick < entry.percent) {
      kind = entry.kind;
      break;
    }
    pick -= entry.percent;
  }

  // The number as digit strings; both forms are written from them.
  std::string integer;
  std::string fraction;
  bool negative = false;
  bool grouped = true;
  switch (kind) {
    case field_kind::plain_integer:
      digits(integer, 1 + static_cast<int>(below(6)), true);
      grouped = false;
      break;
    case field_kind::long_digits: {
      // 13 to 15 significant digits with at most 12 before the comma, so the fraction has at least
      // one digit. Without an integer part the fraction must start with a nonzero digit, or its
      // leading zeros would lower the significant count.
      const int significant = 13 + static_cast<int>(below(3));
      const int integer_count = static_cast<int>(below(13));  // 0: "0,..."
      if (integer_count == 0) {
        integer = "0";
        digits(fraction, significant, true);
      } else {
        digits(integer, integer_count, true);
        digits(fraction, significant - integer_count, false);
      }
      break;
    }
    case field_kind::percentage:
      digits(integer, 1 + static_cast<int>(below(2)), true);
      digits(fraction, static_cast<int>(below(3)), false);
      break;
    case field_kind::zero:
      integer = "0";
      fraction.assign(below(3), '0');
      break;
    default:
      digits(integer, 1 + static_cast<int>(below(7)), true);
      digits(fraction, 2, false);
      break;
  }
  // Both kinds get their digits from the default case, whose first digit is nonzero, so no
  // negative zero arises.
  negative = kind == field_kind::minus || kind == field_kind::parentheses;

  switch (kind) {
    case field_kind::euro_sign:
      european += static_cast<char>(kEuroSign1252);
      break;
    case field_kind::euro_sign_blank:
      european += static_cast<char>(kEuroSign1252);
      european += ' ';
      break;
    case field_kind::leading_blanks:
      european.append(1 + below(4), ' ');
      break;
    case field_kind::minus:
      european += '-';
      break;
    case field_kind::parentheses:
      european += '(';
      break;
    default:
      break;
  }
  if (grouped) {
    append_grouped(european, integer);
  } else {
    european += integer;
  }
  // An empty fraction, possible for percentage and zero, leaves out the separator in both forms.
  if (!fraction.empty()) {
    european += ',';
    european += fraction;
  }
  if (kind == field_kind::parentheses) {
    european += ')';
  } else if (kind == field_kind::percentage) {
    european += '%';
  }

  if (negative) {
    plain += '-';
  }
  plain += integer;
  if (!fraction.empty()) {
    plain += '.';
    plain += fraction;
  }
  return kind;
}

corpus make_corpus(std::size_t count, std::uint64_t seed) {
  corpus out;
  out.european.reserve(count);
  out.plain.reserve(count);
  out.kinds.reserve(count);
  // An estimate per field, not a limit: the references hold offsets, which stay valid when a
  // buffer grows and moves.
  out.european_bytes.reserve(count * 12);
  out.plain_bytes.reserve(count * 11);
  corpus_generator generator(seed);
  for (std::size_t i = 0; i < count; ++i) {
    const auto european_offset = static_cast<std::uint32_t>(out.european_bytes.size());
    const auto plain_offset = static_cast<std::uint32_t>(out.plain_bytes.size());
    out.kinds.push_back(generator.next(out.european_bytes, out.plain_bytes));
    out.european.push_back(
        {european_offset, static_cast<std::uint32_t>(out.european_bytes.size() - european_offset)});
    out.plain.push_back(
        {plain_offset, static_cast<std::uint32_t>(out.plain_bytes.size() - plain_offset)});
  }
  return out;
}

void append_as_utf8(std::string& out, std::string_view windows_1252) {
  for (char c : windows_1252) {
    // Plain char may be signed, and 0x80 would then compare as negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (byte == kEuroSign1252) {
      out += "\xE2\x82\xAC";  // U+20AC
    } else {
      std::abort();  // the generator writes no other byte
    }
  }
}

}  // namespace morvanel_bench
