// The life of a host with the module loaded into it (the host made and set,
// the module loaded, its reader found and called, its version read) while the
// process's own allocations fail: the nth one only, or every one from the nth
// on, for each n in turn until a run meets no failure. Whatever fails
// surfaces as std::bad_alloc from an operation the program called, or as a
// status, a null or a lost record inside the module's call: the process always
// lives on. This program replaces operator new, so it is a program of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"

namespace {

// How operator new fails during a run; off outside one. The runs are on one thread.
struct new_failures {
  bool armed = false;
  bool from_then_on = false;
  std::uint64_t point = 0;  // 1-based
  std::uint64_t count = 0;
  bool met = false;
};
new_failures g_new_failures;

}  // namespace

// Not inlined: the compiler would otherwise pair the free() below with the
// new expressions it sees and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  new_failures& plan = g_new_failures;
  if (plan.armed) {
    const std::uint64_t n = ++plan.count;
    if (n == plan.point || (plan.from_then_on && n >= plan.point)) {
      plan.met = true;
      throw std::bad_alloc();
    }
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  return ::operator new(size);
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

struct run_outcome {
  bool failure_met = false;
  bool threw = false;  // std::bad_alloc reached the program
  bool read = false;   // the reader was found and called
  hostsim::status status = 0;
  double value = 0;
  std::uint64_t records_lost = 0;  // of the host's records, when the run came to its end
};

run_outcome run(std::uint64_t point, bool from_then_on) {
  run_outcome outcome;
  g_new_failures = {point != 0, from_then_on, point, 0, false};
  try {
    hostsim::host h(hostsim::encoding_id::windows_1252);
    h.controls().set_recording(true);
    h.set_option("OTHER", "value");
    std::vector<hostsim::failure_report> shown;
    h.on_failure([&shown](const hostsim::failure_report& r) { shown.push_back(r); });
    const hostsim::loaded_module module = hostsim::loaded_module::open(MORVANEL_MODULE_PATH, h);
    const auto entry = module.find_reader("@EUROX");
    if (entry) {
      hostsim::reader_call_builder call;
      call.set_field(
          "\x80"
          "1.234,56");
      outcome.status = call.call(entry->routine);
      outcome.value = call.value();
      outcome.read = true;
    }
    const hostsim::version_view version = module.version();
    static_cast<void>(version);
    outcome.records_lost = h.controls().records_lost();
  } catch (const std::bad_alloc&) {
    outcome.threw = true;
  }
  outcome.failure_met = g_new_failures.met;
  g_new_failures = {};
  return outcome;
}

class MemoryExhaustion : public ::testing::TestWithParam<bool> {};

TEST_P(MemoryExhaustion, EveryPointFailsOnTheProgramsSideOrAsAStatus) {
  const run_outcome clean = run(0, false);
  ASSERT_FALSE(clean.threw);
  ASSERT_TRUE(clean.read);
  EXPECT_EQ(clean.status, 0u);
  EXPECT_EQ(clean.value, 1234.56);

  std::uint64_t point = 1;
  std::uint64_t thrown = 0;
  std::uint64_t lost = 0;
  for (;; ++point) {
    const run_outcome outcome = run(point, GetParam());
    if (!outcome.failure_met) {
      EXPECT_FALSE(outcome.threw) << "point " << point;
      break;
    }
    thrown += outcome.threw ? 1 : 0;
    lost += outcome.records_lost;
    // A field read in a host short of memory is read right or refused.
    if (outcome.read && outcome.status == 0) {
      EXPECT_EQ(outcome.value, 1234.56) << "point " << point;
    }
    ASSERT_LT(point, 100000u) << "the runs never end";
  }
  EXPECT_GT(point, 1u);
  EXPECT_GT(thrown, 0u);
  if (!GetParam()) {
    // Some single failures fall on the recording, which leaves the record out.
    EXPECT_GT(lost, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, MemoryExhaustion, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                           return std::string(mode.param ? "FromThenOn" : "Single");
                         });

}  // namespace
