// The euro_state: a 32-byte record shared by every module of the host through
// the registry under "__FMT_TAVELNOR". This module uses only its byte 24,
// euro_char, the byte that stands for the euro sign in the current encoding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_context.hpp"
#include "host/service_call.hpp"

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

namespace euro_state_detail {

// Always passed with its explicit length; no NUL is counted.
inline constexpr char kEuroStateKey[] = "__FMT_TAVELNOR";
inline constexpr std::int32_t kEuroStateKeyLength = 14;
static_assert(sizeof kEuroStateKey - 1 == kEuroStateKeyLength);

struct lookup_result {
  status code;
  std::uint32_t id;
  void* directory;
};

// Inline: returned by value, the status and the id would be packed into one
// register through memory, a load that cannot be forwarded from the two stores.
[[gnu::always_inline]] inline lookup_result look_up_key(void* registry) noexcept {
  lookup_result found{0, 0, nullptr};
  found.code =
      registry_lookup(registry, 0, kEuroStateKey, kEuroStateKeyLength, &found.id, &found.directory);
  return found;
}

}  // namespace euro_state_detail

// Finds the existing record; null when there is no owner record, the key is
// not bound, or its entry holds null. Never creates anything. Inline: the
// reader calls it for every field.
inline euro_state* find_euro_state() noexcept {
  if (!has_owner_record()) {
    return nullptr;
  }
  const euro_state_detail::lookup_result found = euro_state_detail::look_up_key(registry_handle());
  if (found.code == kKeyNotBound) {
    return nullptr;
  }
  return static_cast<euro_state*>(directory_item(found.directory, found.id));
}

// Sets euro_char for the host's current encoding, then applies the "DEBUG"
// option's "EURO=hh" override. Does nothing for a null state.
void resolve_euro_char(euro_state* state) noexcept;

}  // namespace morvanel
