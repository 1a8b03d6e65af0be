// Service tables: every service at its slot, every other slot recorded as
// misuse, and each host reached only through its own routines.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/reader_call.hpp"

namespace hostsim {
namespace {

// Turns a routine pointer into a plain address, so that entries with different signatures can be
// compared with what service_entry returns.
template <typename Fn>
void* address_of(Fn routine) {
  return reinterpret_cast<void*>(routine);
}

// Calls a table entry as the routine that stands in slots without a service. The entry is cast to
// not_offered_fn and called with no arguments, so the slot must not be one of those in kServices,
// whose routines expect arguments of their own.
std::uint64_t call_not_offered(const host& h, int table, int slot) {
  return reinterpret_cast<not_offered_fn>(h.service_entry(table, slot))();
}

// Searches the rows of kServices for the pair. The sweep over empty slots uses it to leave out
// real services, so a service added to kServices is left out there without a change to the test.
bool is_service_slot(int table, int slot) {
  for (const service_row& row : kServices) {
    if (row.table == table && row.slot == slot) {
      return true;
    }
  }
  return false;
}

TEST(ServiceTable, EachServiceStandsAtItsSlot) {
  host h;
  const service_routines& s = h.services();
  EXPECT_EQ(h.service_entry(0, 190), address_of(s.registry_new_id));
  EXPECT_EQ(h.service_entry(0, 192), address_of(s.registry_set));
  EXPECT_EQ(h.service_entry(0, 305), address_of(s.standard_numeric_read));
  EXPECT_EQ(h.service_entry(0, 331), address_of(s.upcase_in_place));
  EXPECT_EQ(h.service_entry(0, 333), address_of(s.transcode));
  EXPECT_EQ(h.service_entry(39, 4), address_of(s.report_failure));
  EXPECT_EQ(h.service_entry(39, 41), address_of(s.get_option));
  EXPECT_EQ(h.service_entry(39, 164), address_of(s.registry_bind_name));
  EXPECT_EQ(h.service_entry(39, 166), address_of(s.registry_lookup));
  // Looking an entry up is not a call, so none of the lookups above may count as misuse.
  EXPECT_EQ(h.controls().misuse_count(), 0u);
}

TEST(ServiceTable, EveryOtherSlotHoldsSomething) {
  host h;
  for (int table = 0; table < kServiceTableCount; ++table) {
    for (int slot = 0; slot < kServiceTableSlots; ++slot) {
      ASSERT_NE(h.service_entry(table, slot), nullptr) << table << "," << slot;
    }
  }
}

// A slot to call and the record it should leave. The two differ where the host does not tell slots
// apart: -1 then stands in place of the slot, or of both table and slot.
struct MisuseCase {
  int table;
  int slot;
  misuse_record expected;
};

TEST(ServiceTable, SlotsNotOfferedAreRecordedAsMisuse) {
  host h;
  h.controls().set_recording(true);
  // The cases sit on both sides of each limit. Table 0 tells its slots apart up to 383, so 384 is
  // recorded as {0, -1}; table 39 does so up to 191, so 192 becomes {39, -1}. Calls through tables
  // 1 and 63 are recorded as {-1, -1}. Slots 306 and 165 are direct neighbours of real services.
  const std::vector<MisuseCase> cases = {
      {0, 7, {0, 7}},      {0, 306, {0, 306}}, {0, 383, {0, 383}},   {0, 384, {0, -1}},
      {0, 511, {0, -1}},   {39, 0, {39, 0}},   {39, 165, {39, 165}}, {39, 191, {39, 191}},
      {39, 192, {39, -1}}, {1, 4, {-1, -1}},   {63, 166, {-1, -1}},
  };
  for (const MisuseCase& c : cases) {
    EXPECT_EQ(call_not_offered(h, c.table, c.slot), status_code::service_not_offered);
  }
  EXPECT_EQ(h.controls().misuse_count(), cases.size());
  const auto misuses = h.controls().misuses();
  // An assertion, not an expectation, because the loop below indexes misuses by case number.
  ASSERT_EQ(misuses.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(misuses[i].table, cases[i].expected.table) << i;
    EXPECT_EQ(misuses[i].slot, cases[i].expected.slot) << i;
  }
  const auto log = h.controls().call_log();
  // A misuse also enters the call log, one entry for each call; recording was switched on above,
  // before the first call.
  ASSERT_EQ(log.size(), cases.size());
  EXPECT_EQ(log[0].name, "not offered");
  EXPECT_EQ(log[0].slot, 7);
  h.controls().clear_misuses();
  EXPECT_EQ(h.controls().misuse_count(), 0u);
}

// Every empty slot of every table, in every host of a full pool, records the
// call with the host that owns the table and the slot as far as it is told apart.
TEST(ServiceTable, EveryEmptySlotOfEveryHostIndexRecordsWhereItStands) {
  // The hosts are held together until the test ends, so that each takes a different place in the
  // pool and no place is used twice.
  std::vector<std::unique_ptr<host>> hosts;
  for (int i = 0; i < kMaxHosts; ++i) {
    hosts.push_back(std::make_unique<host>());
  }
  const auto expected = [](int table, int slot) -> misuse_record {
    // How many slots are told apart: 384 in table 0, 192 in table 39, none elsewhere. So (0, 383)
    // is expected as {0, 383}, (39, 200) as {39, -1} and (5, 7) as {-1, -1}.
    const int identified = table == 0 ? 384 : table == 39 ? 192 : 0;
    if (identified == 0) {
      return {-1, -1};
    }
    return {table, slot < identified ? slot : -1};
  };
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const host& h = *hosts[i];
    std::size_t calls = 0;
    for (int table = 0; table < kServiceTableCount; ++table) {
      for (int slot = 0; slot < kServiceTableSlots; ++slot) {
        if (is_service_slot(table, slot)) {
          continue;
        }
        ASSERT_EQ(call_not_offered(h, table, slot), status_code::service_not_offered);
        ++calls;
      }
    }
    // Recording is not switched on in this test, yet the misuses must be there: they are kept
    // without it.
    const auto misuses = h.controls().misuses();
    ASSERT_EQ(misuses.size(), calls) << "host " << i;
    // The second walk visits tables and slots in the same order as the calls and skips the same
    // services, so a running index pairs each record with its slot. Changing one walk means
    // changing the other.
    std::size_t at = 0;
    for (int table = 0; table < kServiceTableCount; ++table) {
      for (int slot = 0; slot < kServiceTableSlots; ++slot) {
        if (is_service_slot(table, slot)) {
          continue;
        }
        const misuse_record want = expected(table, slot);
        const misuse_record got = misuses[at++];
        if (got.table != want.table || got.slot != want.slot) {
          ADD_FAILURE() << "host " << i << " table " << table << " slot " << slot << " recorded as "
                        << got.table << "," << got.slot;
          // Stops at the first mismatch; otherwise one fault could be reported for thousands of
          // slots.
          return;
        }
      }
    }
  }
}

TEST(ServiceTable, MisuseIsCountedByTheHostWhoseTableWasCalled) {
  host first;
  host second;
  call_not_offered(second, 0, 1);
  EXPECT_EQ(first.controls().misuse_count(), 0u);
  EXPECT_EQ(second.controls().misuse_count(), 1u);
}

TEST(ServiceTable, EachHostHasItsOwnRoutines) {
  host first;
  host second;
  // Services take no host argument, so the address of the routine is what tells the hosts apart.
  // The same service must therefore have a different address in each host, and so must the routine
  // in an empty slot.
  EXPECT_NE(address_of(first.services().report_failure),
            address_of(second.services().report_failure));
  EXPECT_NE(first.service_entry(0, 7), second.service_entry(0, 7));

  // Only the second host's routine is called, so the failure must show up there and leave the
  // first host's list empty.
  second.services().report_failure(1016, 2);
  EXPECT_TRUE(first.controls().failures().empty());
  ASSERT_EQ(second.controls().failures().size(), 1u);
  first.set_option("DEBUG", "first");
  second.set_option("DEBUG", "second");
  status option_status = 0;
  EXPECT_STREQ(second.services().get_option("DEBUG", &option_status), "second");
  EXPECT_STREQ(first.services().get_option("DEBUG", &option_status), "first");
}

TEST(HostPool, AFixedPoolIsTakenAndGivenBack) {
  std::vector<std::unique_ptr<host>> hosts;
  for (int i = 0; i < kMaxHosts; ++i) {
    hosts.push_back(std::make_unique<host>());
  }
  // With kMaxHosts hosts alive the pool is full, and one more constructor has to throw.
  EXPECT_THROW(host extra, host_error);
  // The pointer is copied out before its host is destroyed; calling it afterwards must still be
  // possible and give host_gone.
  const auto gone_routine = hosts.back()->services().standard_numeric_read;
  hosts.pop_back();

  reader_call_builder call;
  call.set_field("5").set_value_bits(1);
  EXPECT_EQ(call.call(gone_routine), status_code::host_gone);
  EXPECT_EQ(call.value_bits(), 1u);

  // This constructor would throw if the destroyed host had not given its place back.
  host again;
  EXPECT_EQ(call.call(again.services().standard_numeric_read), 0u);
}

TEST(HostPool, EveryRoutineOfAHostGoneSaysSo) {
  service_routines s{};
  {
    host gone;
    // The routines are copied by value, since they are called after the host that supplied them
    // has been destroyed.
    s = gone.services();
  }
  std::uint32_t id = 7;
  void* directory = nullptr;
  char text[] = "ab";
  std::int32_t capacity = 4;
  EXPECT_EQ(s.registry_new_id(nullptr, &id, 0, 0), status_code::host_gone);
  EXPECT_EQ(s.registry_set(nullptr, id, nullptr), status_code::host_gone);
  // A null record must still give host_gone, so the routine has to check for its host before it
  // reads the record.
  EXPECT_EQ(s.standard_numeric_read(nullptr), status_code::host_gone);
  EXPECT_EQ(s.upcase_in_place(text, 2), status_code::host_gone);
  EXPECT_EQ(s.transcode(text, 2, 1, text, &capacity, 1, 0), status_code::host_gone);
  EXPECT_EQ(s.registry_bind_name(nullptr, 1, text, 2, id), status_code::host_gone);
  EXPECT_EQ(s.registry_lookup(nullptr, 0, text, 2, &id, &directory), status_code::host_gone);
  status option_status = 0;
  // This service returns a text pointer, so the status can come back only through the second
  // argument.
  EXPECT_EQ(s.get_option("DEBUG", &option_status), nullptr);
  EXPECT_EQ(option_status, status_code::host_gone);
  s.report_failure(1, 2);  // returns and touches nothing
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(id, 7u);
}

// docs/host-services.md holds the table the rows of HOSTSIM_SERVICES make.
TEST(ServiceTable, DocumentationListsEveryRow) {
  // The header and rows are searched for as one string. The document must hold them without a
  // break, in the order of kServices and with the same spacing.
  std::string table =
      "| Table | Slot | Service | Arguments | A recording holds |\n"
      "|---|---|---|---|---|\n";
  for (const service_row& row : kServices) {
    table += "| " + std::to_string(row.table) + " | " + std::to_string(row.slot) + " | `" +
             std::string(row.name) + "` | " + std::string(row.arguments) + " | " +
             std::string(row.recorded) + " |\n";
  }
  std::ifstream file(MORVANEL_SOURCE_DIR "/docs/host-services.md");
  ASSERT_TRUE(file) << "docs/host-services.md";
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find(table), std::string::npos)
      << "docs/host-services.md should hold the table:\n"
      << table;
}

TEST(UseMarks, StartClearAndClearOnRequest) {
  host h;
  for (std::uint8_t mark : h.controls().use_marks()) {
    EXPECT_EQ(mark, 0);
  }
  EXPECT_FALSE(h.controls().table_used(0));
  // Table numbers just below and just above the range must answer false.
  EXPECT_FALSE(h.controls().table_used(-1));
  EXPECT_FALSE(h.controls().table_used(kServiceTableCount));
  h.controls().clear_use_marks();
  EXPECT_FALSE(h.controls().table_used(39));
}

}  // namespace
}  // namespace hostsim
