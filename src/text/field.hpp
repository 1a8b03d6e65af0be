// Byte field primitives: searching, squeezing and justifying blank-padded text
// fields in place.
//
// A field is the address of its first byte and a signed 32-bit length; its
// bytes are not NUL-terminated and blank (0x20) is the pad byte. Bytes compare
// as exact 8-bit values: no case folding, no locale, no multi-byte characters.
// Indices count from 0; -1 means "no such byte or position".
//
// A negative length means "NUL-terminated, measure it" only where noted: for
// the text and the set of squeeze_chars and for the pattern of find_text. A
// null address with a negative length is an empty string. No other length has
// this rule.
//
// The reader's one pass (euro/field_cleaning.hpp) does the copy, the first
// squeeze, the count of '(' and what left-justifying would do all at once, so
// it no longer calls find_char or justify_field. Both are kept for the
// contract of this set of routines, which names them with the rules below;
// their tests hold those rules, and the one pass is tested against the steps
// it replaces.
//
// None of these routines allocates, calls the host, keeps state or touches a
// byte outside the ones it is given, so any number of threads may use them on
// their own buffers.
#pragma once

#include <cstdint>

namespace morvanel {

// Index of the first of the `length` bytes that differs from `byte` (only its
// low 8 bits count); -1 when all equal it, when `length` <= 0 or `text` is null.
std::int32_t span_not_char(const unsigned char* text, std::int32_t length, int byte) noexcept;

// Index of the first of the `length` bytes that equals `byte` (only its low 8
// bits count); -1 when none does, when `length` <= 0 or `text` is null.
std::int32_t find_char(const unsigned char* text, std::int32_t length, int byte) noexcept;

// Takes every byte that occurs in `set` out of `text`, packing the survivors at
// its start, and returns how many survive. A text of given length gets its freed
// tail blank-filled; a NUL-terminated one (`length` < 0) gets a NUL after the
// survivors, the old tail left behind it. An empty text returns 0 and is not
// written; an empty set takes nothing out. `length` and `set_length` may each
// be negative (NUL-terminated).
std::int32_t squeeze_chars(unsigned char* text, std::int32_t length, const char* set,
                           std::int32_t set_length) noexcept;

// Index of the first occurrence of `pattern` in the `length` bytes of `text`;
// -1 when there is none (also for `length` <= 0). An empty pattern (length 0,
// null with a negative length, or "" NUL-terminated) is found at 0. Only
// `pattern_length` may be negative (NUL-terminated).
std::int32_t find_text(const unsigned char* text, std::int32_t length, const unsigned char* pattern,
                       std::int32_t pattern_length) noexcept;

// The same over a literal pattern, e.g. find_text(field, n, "EURO=", 5).
inline std::int32_t find_text(const unsigned char* text, std::int32_t length, const char* pattern,
                              std::int32_t pattern_length) noexcept {
  return find_text(text, length, reinterpret_cast<const unsigned char*>(pattern), pattern_length);
}

// The same over a literal text, e.g. a digit lookup in "0123456789ABCDEF".
inline std::int32_t find_text(const char* text, std::int32_t length, const unsigned char* pattern,
                              std::int32_t pattern_length) noexcept {
  return find_text(reinterpret_cast<const unsigned char*>(text), length, pattern, pattern_length);
}

// Moves the content of a blank-padded field (first to last non-blank byte,
// inner blanks included) and blanks the rest. `mode` 'L'/'l' moves it to the
// start, 'R'/'r' to the end, 'C'/'c' to the middle with an odd spare blank on
// the right; any other mode only measures. Reports the content length and the
// offset at which the content now begins through the addresses that are not
// null. An empty, all-blank or negative-length field reports 0 and 0 and is
// not touched.
void justify_field(unsigned char* field, std::int32_t length, char mode,
                   std::int32_t* content_length, std::int32_t* content_offset) noexcept;

constexpr std::int32_t min_int(std::int32_t a, std::int32_t b) noexcept {
  return a < b ? a : b;
}

}  // namespace morvanel
