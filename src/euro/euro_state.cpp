#include "euro/euro_state.hpp"

#include "host/host_context.hpp"
#include "host/service_call.hpp"

namespace morvanel {
namespace {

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
  euro_state_detail::lookup_result found = euro_state_detail::look_up_key(registry);
  if (found.code != kKeyNotBound) {
    if (void* item = directory_item(found.directory, found.id)) {
      return static_cast<euro_state*>(item);
    }
    // Bound, but an earlier allocation failed: give the id its record now.
    return create_under(registry, found.id);
  }
  std::uint32_t id = 0;
  registry_new_id(registry, &id, 0, 0);
  registry_bind_name(registry, 1, euro_state_detail::kEuroStateKey,
                     euro_state_detail::kEuroStateKeyLength, id);
  return create_under(registry, id);
}

}  // namespace morvanel
