// What stands in every slot a host leaves empty: a routine that records the
// call as misuse and returns service_not_offered. Each routine is an
// instantiation for (host index, code), so it knows where it stands. Codes run
// over the offered tables in turn: first one code per identified slot of the
// table, then one for every slot beyond them; the last code is any table the
// host does not offer.
//
// A table's identified slots are the first multiple of 64 above its highest
// service (384 for table 0, whose highest is 333; 192 for table 39, whose
// highest is 166), so a call that misses a service by a few slots is reported
// with its slot. Every code costs one routine per host index, which is why the
// far end of each table shares one code.
#include <array>
#include <utility>

#include "host_pool.hpp"

namespace hostsim {
namespace {

// The first multiple of 64 above the highest slot the host fills in `table`.
constexpr int identified_slots(int table) noexcept {
  int highest = 0;
  for (const service_row& row : kServices) {
    if (row.table == table && row.slot > highest) {
      highest = row.slot;
    }
  }
  return (highest / 64 + 1) * 64;
}

struct code_range {
  int first;       // code of slot 0
  int identified;  // slots told apart; the code first + identified stands for the rest
};

constexpr std::array<code_range, kOfferedTables.size()> code_ranges() {
  std::array<code_range, kOfferedTables.size()> ranges{};
  int next = 0;
  for (std::size_t i = 0; i < kOfferedTables.size(); ++i) {
    ranges[i] = {next, identified_slots(kOfferedTables[i])};
    next += ranges[i].identified + 1;
  }
  return ranges;
}

constexpr auto kRanges = code_ranges();
constexpr int kOtherTable = kRanges.back().first + kRanges.back().identified + 1;
constexpr int kCodeCount = kOtherTable + 1;
static_assert(identified_slots(0) == 384 && identified_slots(39) == 192);

misuse_record misuse_of(int code) noexcept {
  for (std::size_t i = 0; i < kRanges.size(); ++i) {
    const int slot = code - kRanges[i].first;
    if (slot >= 0 && slot <= kRanges[i].identified) {
      return {kOfferedTables[i], slot < kRanges[i].identified ? slot : -1};
    }
  }
  return {-1, -1};
}

template <int HostIndex, int Code>
std::uint64_t not_offered() {
  if (host::impl* h = host_at(HostIndex)) {
    const misuse_record where = misuse_of(Code);
    h->note_misuse(where.table, where.slot);
  }
  return status_code::service_not_offered;
}

template <int HostIndex, std::size_t... Codes>
constexpr std::array<not_offered_fn, kCodeCount> codes_of(std::index_sequence<Codes...>) {
  return {&not_offered<HostIndex, static_cast<int>(Codes)>...};
}

template <std::size_t... Indices>
constexpr std::array<std::array<not_offered_fn, kCodeCount>, kMaxHosts> all_hosts(
    std::index_sequence<Indices...>) {
  return {codes_of<static_cast<int>(Indices)>(std::make_index_sequence<kCodeCount>{})...};
}

constexpr auto kNotOffered = all_hosts(std::make_index_sequence<kMaxHosts>{});

int code_for(int table, int slot) noexcept {
  const int i = offered_index(table);
  if (i < 0) {
    return kOtherTable;
  }
  const code_range& r = kRanges[static_cast<std::size_t>(i)];
  return r.first + (slot < r.identified ? slot : r.identified);
}

}  // namespace

not_offered_fn not_offered_routine(int host_index, int table, int slot) noexcept {
  return kNotOffered[static_cast<std::size_t>(host_index)]
                    [static_cast<std::size_t>(code_for(table, slot))];
}

}  // namespace hostsim
