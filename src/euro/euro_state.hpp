// The euro_state: a 32-byte record shared by every module of the host through
// the registry under "__FMT_TAVELNOR". This module uses only its byte 24,
// euro_char, the byte that stands for the euro sign in the current encoding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvanel {

struct euro_state {
  unsigned char others_0[24];  // other modules' bytes, never touched here
  unsigned char euro_char;     // the euro sign in the host's current encoding
  unsigned char others_25[7];  // other modules' bytes, never touched here
};
static_assert(sizeof(euro_state) == 32);
static_assert(offsetof(euro_state, euro_char) == 24);

// Used when no state can be reached: the same byte a failed conversion gives.
inline constexpr unsigned char kFallbackEuroChar = 'E';

// Finds the record under the key, or creates it from the registry's own
// allocator. Null when there is no owner record or no block could be had.
euro_state* acquire_euro_state() noexcept;

// Finds the existing record; null when there is no owner record, the key is
// not bound, or its entry holds null. Never creates anything.
euro_state* find_euro_state() noexcept;

// Sets euro_char for the host's current encoding, then applies the "DEBUG"
// option's "EURO=hh" override. Does nothing for a null state.
void resolve_euro_char(euro_state* state) noexcept;

}  // namespace morvanel
