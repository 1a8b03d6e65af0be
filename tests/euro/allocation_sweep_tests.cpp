// Out-of-memory sweeps over the whole life of the module in a host: load,
// mcn_main, the name query, the routine query, then reading fields. Each run
// fails one more allocation point, either that one alone or every allocation
// from it on, until a run meets no failure: first the allocations the module
// asks for, then the host's own memory.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "module_fixture.hpp"

namespace {

using morvanel_test::bits_of;

enum class failure_mode { single, from_then_on };

struct field_expectation {
  std::string field;
  hostsim::status with_state;  // euro sign 0x80 (WINDOWS-1252)
  double value_with_state;
  hostsim::status without_state;  // euro sign 'E'
  double value_without_state;
};

const std::vector<field_expectation> kFields = {
    {"\x80"
     "1.234,56",
     0, 1234.56, hostsim::status_code::invalid_number, 0},
    {"E1.234,56", hostsim::status_code::invalid_number, 0, 0, 1234.56},
    {"(5)", 0, -5, 0, -5},
    {"1.234.567,89", 0, 1234567.89, 0, 1234567.89},
};

struct run_outcome {
  std::vector<std::string> allocators;  // which allocator served each request, in order
  bool failure_met = false;
};

class AllocationSweep : public ::testing::TestWithParam<failure_mode> {
 protected:
  // One whole run in a fresh host, failing from allocation point `point` (1-based; 0: none).
  run_outcome run(std::size_t point, const std::vector<std::string>& order) {
    run_outcome outcome;
    hostsim::host host(hostsim::encoding_id::windows_1252);
    hostsim::loaded_module module = hostsim::loaded_module::open(MORVANEL_MODULE_PATH, host);
    host.controls().set_recording(true);

    std::vector<hostsim::failure_report> expected_failures;
    bool state_allocation_failed = false;
    bool name_list_fails = false;
    bool routine_list_fails = false;
    if (point > 0) {
      plan_failures(host, point, order);
      // Which requests fail, and what each failure must be reported as.
      std::size_t host_requests = 0;
      for (std::size_t i = 0; i < order.size(); ++i) {
        const bool fails = GetParam() == failure_mode::single ? i + 1 == point : i + 1 >= point;
        const bool is_host = order[i] == "host_allocator";
        if (is_host) {
          ++host_requests;
        }
        if (!fails) {
          continue;
        }
        outcome.failure_met = true;
        if (is_host) {
          expected_failures.push_back({1016, 0});
          (host_requests == 1 ? name_list_fails : routine_list_fails) = true;
        } else {
          expected_failures.push_back({1016, 1016});
          state_allocation_failed = true;
        }
      }
    }

    void* name_list = module.query(1);
    void* routine_list = module.query(2);
    EXPECT_EQ(name_list == nullptr, name_list_fails) << "point " << point;
    EXPECT_EQ(routine_list == nullptr, routine_list_fails) << "point " << point;

    for (const auto& call : host.controls().call_log()) {
      if (call.table == -1) {
        outcome.allocators.push_back(call.name);
      }
    }
    const auto failures = host.controls().failures();
    EXPECT_EQ(failures.size(), expected_failures.size()) << "point " << point;
    for (std::size_t i = 0; i < std::min(failures.size(), expected_failures.size()); ++i) {
      EXPECT_EQ(failures[i].code, expected_failures[i].code);
      EXPECT_EQ(failures[i].detail, expected_failures[i].detail);
    }

    if (routine_list != nullptr) {
      hostsim::reader_routine read;
      std::memcpy(&read, static_cast<unsigned char*>(routine_list) + 8, sizeof read);
      for (const auto& f : kFields) {
        hostsim::reader_call_builder call;
        call.set_field(f.field);
        const hostsim::status got = call.call(read);
        if (state_allocation_failed) {
          EXPECT_EQ(got, f.without_state) << f.field << " point " << point;
          if (got == 0) {
            EXPECT_EQ(call.value_bits(), bits_of(f.value_without_state));
          }
        } else {
          EXPECT_EQ(got, f.with_state) << f.field << " point " << point;
          if (got == 0) {
            EXPECT_EQ(call.value_bits(), bits_of(f.value_with_state));
          }
        }
      }
    }

    // Every block the module was given is still the host's, and nothing else is.
    const std::size_t served = host.controls().host_allocator().allocation_count() -
                               host.controls().host_allocator().failed_count() +
                               host.controls().registry_allocator().allocation_count() -
                               host.controls().registry_allocator().failed_count();
    EXPECT_EQ(host.controls().host_allocator().live_blocks() +
                  host.controls().registry_allocator().live_blocks(),
              served);
    EXPECT_EQ(host.controls().misuse_count(), 0u);
    return outcome;
  }

  // Turns a point in the whole sequence into each allocator's own count.
  void plan_failures(hostsim::host& host, std::size_t point,
                     const std::vector<std::string>& order) {
    std::size_t host_before = 0;
    std::size_t registry_before = 0;
    for (std::size_t i = 0; i + 1 < point && i < order.size(); ++i) {
      (order[i] == "host_allocator" ? host_before : registry_before) += 1;
    }
    const bool host_at_point = point <= order.size() && order[point - 1] == "host_allocator";
    if (GetParam() == failure_mode::single) {
      if (point > order.size())
        return;
      if (host_at_point) {
        host.controls().host_allocator().fail_nth(host_before + 1);
      } else {
        host.controls().registry_allocator().fail_nth(registry_before + 1);
      }
    } else {
      host.controls().host_allocator().fail_from(host_before + 1);
      host.controls().registry_allocator().fail_from(registry_before + 1);
    }
  }
};

TEST_P(AllocationSweep, EveryPointFailsCleanly) {
  const run_outcome clean = run(0, {});
  ASSERT_FALSE(clean.allocators.empty());
  std::size_t point = 1;
  for (; point <= clean.allocators.size() + 1; ++point) {
    if (!run(point, clean.allocators).failure_met) {
      break;
    }
  }
  // The sweep ends with the first run that meets no failure, past the last point.
  EXPECT_EQ(point, clean.allocators.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationSweep,
                         ::testing::Values(failure_mode::single, failure_mode::from_then_on));

constexpr char kStateKey[] = "__FMT_TAVELNOR";

// The same queries with the host's own memory failing instead, at each point
// in turn: the binding of the key, the registry page, the bookkeeping of each
// block the module gets, the conversion that finds the euro sign. The module's
// calls are answered with out_of_memory or a null block, nothing throws, and
// the registry holds only what was done whole, so that the next routine query
// with the memory back finds or mends the euro state.
class OwnMemorySweep : public ::testing::TestWithParam<failure_mode> {
 protected:
  // The euro sign the reader takes: the state's byte 24, or 'E' without a state.
  static unsigned char euro_sign(hostsim::host& host) {
    const auto* state = static_cast<const unsigned char*>(host.registry().item_for(kStateKey));
    return state != nullptr ? state[24] : 'E';
  }

  static void expect_reads(hostsim::reader_routine read, unsigned char euro, std::uint64_t point) {
    ASSERT_TRUE(euro == 0x80 || euro == 'E') << int{euro} << " point " << point;
    for (const auto& f : kFields) {
      hostsim::reader_call_builder call;
      call.set_field(f.field);
      const hostsim::status got = call.call(read);
      EXPECT_EQ(got, euro == 0x80 ? f.with_state : f.without_state)
          << f.field << " point " << point;
      if (got == 0) {
        EXPECT_EQ(call.value_bits(),
                  bits_of(euro == 0x80 ? f.value_with_state : f.value_without_state));
      }
    }
  }

  // One run in a fresh host, its own allocations failing at `point` (1-based;
  // 0: none). Returns whether the failure was met.
  bool run(std::uint64_t point) {
    hostsim::host host(hostsim::encoding_id::windows_1252);
    hostsim::loaded_module module = hostsim::loaded_module::open(MORVANEL_MODULE_PATH, host);
    host.controls().set_recording(true);
    const std::uint64_t asked_before = host.controls().own_memory_requests();
    if (point > 0) {
      if (GetParam() == failure_mode::single) {
        host.controls().fail_own_memory_nth(point);
      } else {
        host.controls().fail_own_memory_from(point);
      }
    }
    void* name_list = nullptr;
    void* routine_list = nullptr;
    EXPECT_NO_THROW(name_list = module.query(1)) << "point " << point;
    EXPECT_NO_THROW(routine_list = module.query(2)) << "point " << point;
    const bool met = point > 0 && host.controls().own_memory_requests() - asked_before >= point;
    host.controls().clear_own_memory_plan();

    std::size_t refused = 0;
    std::size_t null_blocks = 0;
    std::size_t host_blocks = 0;
    bool bound = false;
    bool set = false;
    for (const auto& call : host.controls().call_log()) {
      if (call.table == -1) {
        null_blocks += call.result == 0 ? 1 : 0;
        if (call.name == "host_allocator" && ++host_blocks <= 2) {
          EXPECT_EQ(call.result == 0, (host_blocks == 1 ? name_list : routine_list) == nullptr)
              << "point " << point;
        }
        continue;
      }
      if (call.result == hostsim::status_code::out_of_memory) {
        ++refused;
        continue;
      }
      EXPECT_TRUE(call.result == 0 || (call.name == "registry_lookup" &&
                                       call.result == hostsim::status_code::key_not_bound))
          << call.name << " " << std::hex << call.result << " point " << std::dec << point;
      bound = bound || call.name == "registry_bind_name";
      set = set || call.name == "registry_set";
    }
    EXPECT_EQ(refused + null_blocks > 0, met) << "point " << point;
    EXPECT_EQ(host.out_of_memory_count(), refused + null_blocks) << "point " << point;
    // Each block the module did not get is reported once, as the module reports it.
    EXPECT_EQ(host.controls().failures().size(), null_blocks) << "point " << point;
    // Nothing half-done: a key or an item is there only when its call was done.
    EXPECT_EQ(host.registry().id_of(kStateKey).has_value(), bound) << "point " << point;
    EXPECT_EQ(host.registry().item_for(kStateKey) != nullptr, bound && set) << "point " << point;

    if (routine_list != nullptr) {
      hostsim::reader_routine read;
      std::memcpy(&read, static_cast<unsigned char*>(routine_list) + 8, sizeof read);
      expect_reads(read, euro_sign(host), point);
    }
    // With the memory back, the next routine query finds or mends the state.
    void* again = module.query(2);
    EXPECT_NE(again, nullptr) << "point " << point;
    EXPECT_EQ(euro_sign(host), 0x80) << "point " << point;
    if (again != nullptr) {
      hostsim::reader_routine read;
      std::memcpy(&read, static_cast<unsigned char*>(again) + 8, sizeof read);
      expect_reads(read, 0x80, point);
    }
    EXPECT_EQ(host.controls().misuse_count(), 0u);
    return met;
  }
};

TEST_P(OwnMemorySweep, EveryPointIsAnsweredAndNothingThrows) {
  ASSERT_FALSE(run(0));
  std::uint64_t point = 1;
  while (run(point)) {
    ASSERT_LT(++point, 100u) << "the runs never end";
  }
  // The lists' two blocks and the state's, the binding, the page, the conversion.
  EXPECT_EQ(point, 7u);
}

INSTANTIATE_TEST_SUITE_P(Modes, OwnMemorySweep,
                         ::testing::Values(failure_mode::single, failure_mode::from_then_on));

}  // namespace
