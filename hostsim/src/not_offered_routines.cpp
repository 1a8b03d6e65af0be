// What stands in every slot a host leaves empty: a routine that records the
// call as misuse and returns service_not_offered. Each routine is an
// instantiation for (host slot, code), so it knows where it stands:
//   codes [0, 384)    table 0, that slot
//   codes [384, 576)  table 39, slot code - 384
//   576, 577          table 0 or 39 beyond the identified slots
//   578               a table the host does not offer
#include <array>
#include <utility>

#include "host_slots.hpp"

namespace hostsim {
namespace {

constexpr int kTable0Identified = 384;
constexpr int kTable39Identified = 192;
constexpr int kTable0Beyond = kTable0Identified + kTable39Identified;
constexpr int kTable39Beyond = kTable0Beyond + 1;
constexpr int kOtherTable = kTable39Beyond + 1;
constexpr int kCodeCount = kOtherTable + 1;

void note_not_offered(int host_slot, int code) noexcept {
  host::impl* h = host_in_slot(host_slot);
  if (h == nullptr) {
    return;
  }
  if (code < kTable0Identified) {
    h->note_misuse(0, code);
  } else if (code < kTable0Beyond) {
    h->note_misuse(39, code - kTable0Identified);
  } else if (code == kTable0Beyond) {
    h->note_misuse(0, -1);
  } else if (code == kTable39Beyond) {
    h->note_misuse(39, -1);
  } else {
    h->note_misuse(-1, -1);
  }
}

template <int HostSlot, int Code>
std::uint64_t not_offered() {
  note_not_offered(HostSlot, Code);
  return status_code::service_not_offered;
}

template <int HostSlot, std::size_t... Codes>
constexpr std::array<not_offered_fn, kCodeCount> codes_of(std::index_sequence<Codes...>) {
  return {&not_offered<HostSlot, static_cast<int>(Codes)>...};
}

template <std::size_t... HostSlots>
constexpr std::array<std::array<not_offered_fn, kCodeCount>, kMaxHosts> all_hosts(
    std::index_sequence<HostSlots...>) {
  return {codes_of<static_cast<int>(HostSlots)>(std::make_index_sequence<kCodeCount>{})...};
}

constexpr auto kNotOffered = all_hosts(std::make_index_sequence<kMaxHosts>{});

int code_for(int table, int slot) noexcept {
  if (table == 0) {
    return slot < kTable0Identified ? slot : kTable0Beyond;
  }
  if (table == 39) {
    return slot < kTable39Identified ? kTable0Identified + slot : kTable39Beyond;
  }
  return kOtherTable;
}

}  // namespace

not_offered_fn not_offered_routine(int host_slot, int table, int slot) noexcept {
  return kNotOffered[static_cast<std::size_t>(host_slot)]
                    [static_cast<std::size_t>(code_for(table, slot))];
}

}  // namespace hostsim
