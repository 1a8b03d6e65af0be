// The reader's cleaning of a field of 1 to 32 bytes: ',' becomes '.', and the
// field's '.' (the thousands separators, which the swap of '.' and ',' makes
// commas), '$', '%', ')' and blanks are taken out. The text and length left in
// the work area are what a copy, the swap and squeeze_chars(work, n, ",$%) ",
// 5) leave.
//
// Two steps: each byte gets its bit in a mask of the bytes taken out and in a
// mask of the '(' (SSE2, part of every x86-64, does 16 bytes at once;
// elsewhere a byte loop gives the same masks); then the stretches between the
// bytes taken out are copied to the work area, each with one fixed-size copy,
// so that the cost grows with the bytes taken out rather than with the field.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvanel {

inline constexpr std::int32_t kMostCleanedBytes = 32;
// Room for a stretch copied whole from any position up to the end of the field.
inline constexpr std::int32_t kCleaningBufferSize = 2 * kMostCleanedBytes;

struct cleaned_field {
  std::int32_t length;             // bytes kept, at the start of the work area
  std::int32_t first;              // index in the field of the first byte kept
  std::uint32_t left_parentheses;  // bit i: byte i of the field is '('
};

namespace cleaning_detail {

// Bit i set for i below n (0 to 32).
constexpr std::uint32_t low_bits(std::int32_t n) noexcept {
  return static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1);
}

constexpr bool taken_out(unsigned char byte) noexcept {
  return byte == '.' || byte == '$' || byte == '%' || byte == ')' || byte == ' ';
}

// Copies the kept bytes of the field's first n (1 to 32) into `work` in order,
// kStretch bytes at a time: `field` must be readable for kStretch bytes past
// its n, and `work` writable for kStretch bytes past the text.
template <std::int32_t kStretch>
inline cleaned_field pack_kept(unsigned char* work, const unsigned char* field, std::int32_t n,
                               std::uint32_t removed, std::uint32_t left_parentheses) noexcept {
  const std::uint32_t valid = low_bits(n);
  const std::uint32_t kept = valid & ~removed;
  if (kept == 0) {
    return {0, 0, 0};
  }
  const auto first = static_cast<std::int32_t>(__builtin_ctz(kept));
  // Bytes taken out before the first kept one cost nothing.
  std::uint32_t later = removed & valid & (~std::uint32_t{0} << first);
  const unsigned char* from = field + first;
  unsigned char* to = work;
  while (later != 0) {
    const unsigned char* at = field + __builtin_ctz(later);
    std::memcpy(to, from, kStretch);
    to += at - from;
    from = at + 1;
    later &= later - 1;
  }
  std::memcpy(to, from, kStretch);
  to += field + n - from;
  return {static_cast<std::int32_t>(to - work), first, left_parentheses & valid};
}

#if defined(__SSE2__)
struct vector_classes {
  __m128i swapped;
  std::uint32_t removed;
  std::uint32_t left_parentheses;
};

inline vector_classes classify(__m128i bytes) noexcept {
  auto equal = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i removed = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(equal('.'), equal(' ')), _mm_or_si128(equal('$'), equal('%'))),
      equal(')'));
  // ',' is 0x2C and '.' 0x2E.
  const __m128i swapped = _mm_add_epi8(bytes, _mm_and_si128(equal(','), _mm_set1_epi8('.' - ',')));
  return {swapped, static_cast<std::uint32_t>(_mm_movemask_epi8(removed)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(equal('(')))};
}

inline std::uint64_t load_8(const unsigned char* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline std::uint64_t load_4(const unsigned char* at) noexcept {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The n bytes (1 to 16) at `input` in a vector, zeros after them, read with
// loads that stay inside the n bytes (overlapping where n is no power of two).
inline __m128i load_short(const unsigned char* input, std::int32_t n) noexcept {
  std::uint64_t low;
  std::uint64_t high = 0;
  if (n > 8) {
    low = load_8(input);
    high = load_8(input + n - 8) >> (8 * (16 - n));
  } else if (n >= 4) {
    low = load_4(input) | load_4(input + n - 4) << (8 * (n - 4));
  } else {
    low = std::uint64_t{input[0]} | std::uint64_t{input[n >> 1]} << (8 * (n >> 1)) |
          std::uint64_t{input[n - 1]} << (8 * (n - 1));
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

}  // namespace cleaning_detail

// The byte loop over a copy of the field; what other processors run, and the
// form the vector one is tested against.
inline cleaned_field clean_field_bytewise(unsigned char* work, const unsigned char* input,
                                          std::int32_t n) noexcept {
  using namespace cleaning_detail;
  unsigned char field[kCleaningBufferSize] = {};
  std::uint32_t removed = 0;
  std::uint32_t left_parentheses = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const unsigned char byte = input[i];
    removed |= std::uint32_t{taken_out(byte)} << i;
    left_parentheses |= std::uint32_t{byte == '('} << i;
    field[i] = byte == ',' ? '.' : byte;
  }
  return pack_kept<kMostCleanedBytes>(work, field, n, removed, left_parentheses);
}

// Cleans the n bytes (1 to 32) at `input` into `work` (kCleaningBufferSize bytes).
[[gnu::always_inline]] inline cleaned_field clean_field(unsigned char* work,
                                                        const unsigned char* input,
                                                        std::int32_t n) noexcept {
#if defined(__SSE2__)
  using namespace cleaning_detail;
  if (n <= 16) {
    // Most fields: one vector, stretches of 16 bytes.
    const vector_classes classes = classify(load_short(input, n));
    alignas(16) unsigned char field[kMostCleanedBytes];
    _mm_store_si128(reinterpret_cast<__m128i*>(field), classes.swapped);
    _mm_store_si128(reinterpret_cast<__m128i*>(field + 16), _mm_setzero_si128());
    return pack_kept<16>(work, field, n, classes.removed, classes.left_parentheses);
  }
  alignas(16) unsigned char field[kCleaningBufferSize] = {};
  std::memcpy(field, input, static_cast<std::size_t>(n));
  const vector_classes low = classify(_mm_load_si128(reinterpret_cast<const __m128i*>(field)));
  const vector_classes high =
      classify(_mm_load_si128(reinterpret_cast<const __m128i*>(field + 16)));
  _mm_store_si128(reinterpret_cast<__m128i*>(field), low.swapped);
  _mm_store_si128(reinterpret_cast<__m128i*>(field + 16), high.swapped);
  return pack_kept<kMostCleanedBytes>(work, field, n, low.removed | high.removed << 16,
                                      low.left_parentheses | high.left_parentheses << 16);
#else
  return clean_field_bytewise(work, input, n);
#endif
}

}  // namespace morvanel
