// The query entry: kind 1 hands out the reader's definition, kind 2 prepares
// the euro sign and hands out the reader routine. Every list is a new block
// from the host allocator and belongs to the host from then on.
#include <cstdint>
#include <cstring>

#include "euro/euro_state.hpp"
#include "euro/eurox_reader.hpp"
#include "host/host_context.hpp"
#include "host/service_call.hpp"
#include "image/image_records.hpp"

namespace morvanel {
namespace {

constexpr std::int32_t kNameListKind = 1;
constexpr std::int32_t kRoutineListKind = 2;
constexpr std::uint64_t kNameListSize = 16;

using reader_routine = status (*)(void*);

void* allocate_list(std::uint64_t size) noexcept {
  void* block = allocate_from(host_allocator(), size);
  if (block == nullptr) {
    report_failure(kAllocationFailed, 0);
  }
  return block;
}

}  // namespace

// name_list: 32-bit count at 0, the definitions' address at 8.
// routine_list: routine i at 8 + 8 * i. Bytes not named stay as allocated.
void* build_query_list(std::int32_t kind, std::int32_t count, const void* definitions,
                       const reader_routine* routines) noexcept {
  if (kind == kNameListKind) {
    auto* list = static_cast<unsigned char*>(allocate_list(kNameListSize));
    if (list != nullptr) {
      std::memcpy(list, &count, sizeof count);
      std::memcpy(list + 8, &definitions, sizeof definitions);
    }
    return list;
  }
  if (kind == kRoutineListKind) {
    // A count below 1 copies nothing and needs only the leading 8 bytes.
    std::uint64_t entries = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    auto* list = static_cast<unsigned char*>(allocate_list(8 * entries + 8));
    if (list != nullptr && entries > 0) {
      std::memcpy(list + 8, routines, 8 * entries);
    }
    return list;
  }
  return nullptr;
}

void* module_query(std::int32_t kind) noexcept {
  if (kind == kNameListKind) {
    return build_query_list(kNameListKind, 1, &the_reader_def, nullptr);
  }
  if (kind == kRoutineListKind) {
    // The euro sign is prepared at every routine query, even if the list then fails.
    resolve_euro_char(acquire_euro_state());
    const reader_routine routines[1] = {&eurox_read};
    return build_query_list(kRoutineListKind, 1, nullptr, routines);
  }
  return nullptr;
}

}  // namespace morvanel
