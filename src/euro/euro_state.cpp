#include "euro/euro_state.hpp"

#include "host/host_context.hpp"
#include "host/service_call.hpp"

namespace morvanel {
namespace {

// Always passed with its explicit length; no NUL is counted.
constexpr char kEuroStateKey[] = "__FMT_TAVELNOR";
constexpr std::int32_t kEuroStateKeyLength = 14;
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

// A fresh record from the registry's allocator, set under the id. Nothing is
// written into it: resolve_euro_char fills byte 24.
euro_state* create_under(void* registry, std::uint32_t id) noexcept {
  void* block = allocate_from(registry_allocator(registry), sizeof(euro_state));
  if (block == nullptr) {
    report_failure(kAllocationFailed, kAllocationFailed);
    return nullptr;
  }
  registry_set(registry, id, block);
  return static_cast<euro_state*>(block);
}

}  // namespace

euro_state* acquire_euro_state() noexcept {
  if (!has_owner_record()) {
    return nullptr;
  }
  void* registry = registry_handle();
  lookup_result found = look_up_key(registry);
  if (found.code != kKeyNotBound) {
    if (void* item = directory_item(found.directory, found.id)) {
      return static_cast<euro_state*>(item);
    }
    // Bound, but an earlier allocation failed: give the id its record now.
    return create_under(registry, found.id);
  }
  std::uint32_t id = 0;
  registry_new_id(registry, &id, 0, 0);
  registry_bind_name(registry, 1, kEuroStateKey, kEuroStateKeyLength, id);
  return create_under(registry, id);
}

euro_state* find_euro_state() noexcept {
  if (!has_owner_record()) {
    return nullptr;
  }
  lookup_result found = look_up_key(registry_handle());
  if (found.code == kKeyNotBound) {
    return nullptr;
  }
  return static_cast<euro_state*>(directory_item(found.directory, found.id));
}

}  // namespace morvanel
