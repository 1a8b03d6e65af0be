// What stands in every slot a host leaves empty: a routine that records the
// call as misuse and returns service_not_offered. Such a routine receives
// only the caller's arguments, so its address alone must say where it
// stands: every (host index, code) has a routine of its own. Codes run over
// the offered tables in turn: first one code per identified slot of the
// table, then one for every slot beyond them; the last code is any table the
// host does not offer.
//
// A table's identified slots are the first multiple of 64 above its highest
// service (384 for table 0, whose highest is 333; 192 for table 39, whose
// highest is 166), so a call that misses a service by a few slots is reported
// with its slot.
//
// The routines are one block of equal 16-byte stubs of machine code,
// assembled from a repeat directive: a stub takes its own address into a
// scratch register and jumps to a common tail, which hands that address to
// hostsim_not_offered_at(); the stub's place in the block gives the host index
// and the code. (As compiled routines, one instance per host index and code,
// they took the compiler half a minute and 14 MB of object code.)
#include <array>
#include <cstddef>
#include <cstdint>

#include "hostsim/instrumentation.hpp"
#include "hostsim/services.hpp"
#include "not_offered.hpp"

// Stubs in the block: kMaxHosts times the codes per host (checked below).
#define HOSTSIM_NOT_OFFERED_STUB_COUNT 9264

#if defined(_WIN32)
#define HOSTSIM_ASM_HIDDEN(symbol)
#define HOSTSIM_ASM_FUNCTION(symbol)
#define HOSTSIM_HIDDEN
#else
#define HOSTSIM_ASM_HIDDEN(symbol) ".hidden " symbol "\n"
#define HOSTSIM_ASM_FUNCTION(symbol) ".type " symbol ", %function\n"
#define HOSTSIM_HIDDEN [[gnu::visibility("hidden")]]
#endif

// The stub: its own address into a register the calling conventions leave
// free at entry (r11 on x86-64, x16 on ARM64), then the jump to the tail,
// padded to 16 bytes. The tail passes that register as the first argument
// (rdi on Linux, rcx on Windows, x0 on ARM64) and jumps on, so the caller's
// return address and stack stay as they were: hostsim_not_offered_at()
// returns straight to the module.
#if defined(__x86_64__)
#if defined(__CET__)
#define HOSTSIM_STUB_LANDING "endbr64\n"
#else
#define HOSTSIM_STUB_LANDING
#endif
#define HOSTSIM_STUB_BODY "lea 0(%rip), %r11\njmp 1f\n"
#if defined(_WIN32)
#define HOSTSIM_STUB_TAIL "mov %r11, %rcx\njmp hostsim_not_offered_at\n"
#else
#define HOSTSIM_STUB_TAIL "mov %r11, %rdi\njmp hostsim_not_offered_at\n"
#endif
#elif defined(__aarch64__)
#if defined(__ARM_FEATURE_BTI_DEFAULT)
#define HOSTSIM_STUB_LANDING "bti c\n"
#else
#define HOSTSIM_STUB_LANDING
#endif
#define HOSTSIM_STUB_BODY "adr x16, .\nb 1f\n"
#define HOSTSIM_STUB_TAIL "mov x0, x16\nb hostsim_not_offered_at\n"
#else
#error "no stubs for slots not offered on this processor"
#endif

#define HOSTSIM_STRING_(x) #x
#define HOSTSIM_STRING(x) HOSTSIM_STRING_(x)

// clang-format off
asm(".text\n"
    ".p2align 4\n"
    ".globl hostsim_not_offered_stubs\n"
    HOSTSIM_ASM_HIDDEN("hostsim_not_offered_stubs")
    HOSTSIM_ASM_FUNCTION("hostsim_not_offered_stubs")
    "hostsim_not_offered_stubs:\n"
    ".rept " HOSTSIM_STRING(HOSTSIM_NOT_OFFERED_STUB_COUNT) "\n"
    HOSTSIM_STUB_LANDING
    HOSTSIM_STUB_BODY
    ".p2align 4\n"
    ".endr\n"
    "1:\n"
    HOSTSIM_STUB_TAIL);
// clang-format on

extern "C" {
// The first stub; never called by that name.
HOSTSIM_HIDDEN void hostsim_not_offered_stubs();
// The common tail's destination: `stub` is an address within the stub called.
HOSTSIM_HIDDEN std::uint64_t hostsim_not_offered_at(std::uintptr_t stub) noexcept;
}

namespace hostsim {
namespace {

constexpr std::size_t kStubBytes = 16;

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
static_assert(kCodeCount * kMaxHosts == HOSTSIM_NOT_OFFERED_STUB_COUNT,
              "the stub block holds one stub per host index and code");

misuse_record misuse_of(int code) noexcept {
  for (std::size_t i = 0; i < kRanges.size(); ++i) {
    const int slot = code - kRanges[i].first;
    if (slot >= 0 && slot <= kRanges[i].identified) {
      return {kOfferedTables[i], slot < kRanges[i].identified ? slot : -1};
    }
  }
  return {-1, -1};
}

int code_for(int table, int slot) noexcept {
  const int i = offered_index(table);
  if (i < 0) {
    return kOtherTable;
  }
  const code_range& r = kRanges[static_cast<std::size_t>(i)];
  return r.first + (slot < r.identified ? slot : r.identified);
}

std::uintptr_t stub_block() noexcept {
  return reinterpret_cast<std::uintptr_t>(&hostsim_not_offered_stubs);
}

}  // namespace

not_offered_fn not_offered_routine(int host_index, int table, int slot) noexcept {
  const std::size_t stub = static_cast<std::size_t>(host_index) * kCodeCount +
                           static_cast<std::size_t>(code_for(table, slot));
  return reinterpret_cast<not_offered_fn>(stub_block() + stub * kStubBytes);
}

}  // namespace hostsim

std::uint64_t hostsim_not_offered_at(std::uintptr_t stub) noexcept {
  using namespace hostsim;
  const std::size_t index = (stub - stub_block()) / kStubBytes;
  const misuse_record where = misuse_of(static_cast<int>(index % kCodeCount));
  note_misuse_at(static_cast<int>(index / kCodeCount), where.table, where.slot);
  return status_code::service_not_offered;
}
