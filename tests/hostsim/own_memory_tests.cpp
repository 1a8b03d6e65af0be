// The host's own memory running out inside a service: the service answers
// out_of_memory, has changed nothing, and says so in its recording; the host
// counts the shortfall; the services that need no memory of their own go on.
// And what a callback of the program throws inside a service stops there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/reader_call.hpp"

namespace hostsim {
namespace {

constexpr char kKey[] = "__FMT_TAVELNOR";
constexpr std::int32_t kKeyLength = 14;

struct ShortfallCase {
  const char* what;
  std::int32_t encoding;
  // Calls the service with the next own allocation failing; returns its status.
  std::function<status(host&)> call;
  // What must still hold afterwards: nothing of the call done.
  std::function<void(host&)> unchanged;
  const char* logged;  // the service as the call log names it
};

TEST(OwnMemory, AServiceWithoutItAnswersOutOfMemoryAndChangesNothing) {
  const std::string mixed_case =
      "stra\xc3\x9f"
      "e \xc3\xa9t\xc3\xa9";  // UTF-8: its two-byte letters need a conversion
  std::string buffer;
  char destination[8];
  std::int32_t destination_length = 0;
  int item = 0;
  const ShortfallCase cases[] = {
      {"registry_set on a page not yet used", encoding_id::windows_1252,
       [&](host& h) { return h.services().registry_set(h.registry().handle(), 0x00040001, &item); },
       [&](host& h) { EXPECT_EQ(h.registry().item(0x00040001), nullptr); }, "registry_set"},
      {"registry_bind_name of a new key", encoding_id::windows_1252,
       [&](host& h) {
         return h.services().registry_bind_name(h.registry().handle(), 1, kKey, kKeyLength, 7);
       },
       [&](host& h) { EXPECT_TRUE(h.registry().keys().empty()); }, "registry_bind_name"},
      {"transcode", encoding_id::windows_1252,
       [&](host& h) {
         std::memset(destination, '#', sizeof destination);
         destination_length = sizeof destination;
         return h.services().transcode("\x80", 1, encoding_id::windows_1252, destination,
                                       &destination_length, encoding_id::utf_16le, 0);
       },
       [&](host&) {
         EXPECT_EQ(destination_length, static_cast<std::int32_t>(sizeof destination));
         EXPECT_EQ(std::string(destination, sizeof destination), std::string(8, '#'));
       },
       "transcode"},
      {"upcase_in_place in a multi-byte encoding", encoding_id::utf_8,
       [&](host& h) {
         buffer = mixed_case;
         return h.services().upcase_in_place(buffer.data(),
                                             static_cast<std::int32_t>(buffer.size()));
       },
       [&](host&) { EXPECT_EQ(buffer, mixed_case); }, "upcase_in_place"},
  };
  for (const ShortfallCase& c : cases) {
    SCOPED_TRACE(c.what);
    host h(c.encoding);
    h.controls().set_recording(true);
    h.controls().fail_own_memory_nth(1);
    EXPECT_EQ(c.call(h), status_code::out_of_memory);
    c.unchanged(h);
    EXPECT_EQ(h.out_of_memory_count(), 1u);
    const auto log = h.controls().call_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].name, c.logged);
    EXPECT_EQ(log[0].result, status_code::out_of_memory);
    // With the memory back, the same call does its work.
    EXPECT_EQ(c.call(h), status_code::ok);
    EXPECT_EQ(h.out_of_memory_count(), 1u);
  }
}

TEST(OwnMemory, ServicesThatNeedNoneAreNotAffected) {
  host h;
  void* handle = h.registry().handle();
  const service_routines& s = h.services();
  std::uint32_t id = 0;
  ASSERT_EQ(s.registry_new_id(handle, &id, 0, 0), 0u);
  ASSERT_EQ(s.registry_bind_name(handle, 1, kKey, kKeyLength, id), 0u);
  int item = 0;
  ASSERT_EQ(s.registry_set(handle, id, &item), 0u);
  const std::uint64_t asked = h.controls().own_memory_requests();

  h.controls().fail_own_memory_from(1);
  // The page and the binding are there: setting and binding again need nothing.
  EXPECT_EQ(s.registry_set(handle, id, &item), 0u);
  EXPECT_EQ(s.registry_bind_name(handle, 1, kKey, kKeyLength, id), 0u);
  std::uint32_t found = 0;
  void* directory = nullptr;
  EXPECT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength, &found, &directory), 0u);
  EXPECT_EQ(found, id);
  EXPECT_EQ(s.registry_new_id(handle, &found, 0, 0), 0u);
  h.set_option("DEBUG", "EURO=80");
  status option_status = 1;
  EXPECT_STREQ(s.get_option("DEBUG", &option_status), "EURO=80");
  char single_byte[] = "abc";
  EXPECT_EQ(s.upcase_in_place(single_byte, 3), 0u);  // the map, no conversion
  EXPECT_STREQ(single_byte, "ABC");
  s.report_failure(1016, 0);
  EXPECT_EQ(h.controls().failures().size(), 1u);
  EXPECT_EQ(h.controls().own_memory_requests(), asked);
  EXPECT_EQ(h.out_of_memory_count(), 0u);
}

// A block's bookkeeping is the host's own memory: without it the module gets
// no block, as when the allocator itself fails, and the shortfall is counted.
TEST(OwnMemory, AnAllocatorWithoutBookkeepingYieldsNoBlock) {
  host h;
  for (allocator* a : {&h.host_allocator(), &h.registry().own_allocator()}) {
    SCOPED_TRACE(a->name());
    h.controls().fail_own_memory_nth(1);
    EXPECT_EQ(a->allocate(16, 0x2006), nullptr);
    EXPECT_NE(a->allocate(16, 0x2006), nullptr);
  }
  EXPECT_EQ(h.out_of_memory_count(), 2u);
  EXPECT_EQ(h.controls().host_allocator().failed_count(), 1u);
  EXPECT_EQ(h.controls().host_allocator().live_blocks(), 1u);
  EXPECT_EQ(h.controls().registry_allocator().failed_count(), 1u);

  // The allocator's own plan is the module's side of a failure: not the host's memory.
  h.controls().host_allocator().fail_nth(1);
  EXPECT_EQ(h.host_allocator().allocate(16, 0x2006), nullptr);
  EXPECT_EQ(h.out_of_memory_count(), 2u);
}

TEST(OwnMemory, PlansCountFromTheirSettingAndClear) {
  host h;
  void* handle = h.registry().handle();
  const service_routines& s = h.services();
  h.controls().fail_own_memory_from(2);
  EXPECT_EQ(s.registry_bind_name(handle, 1, "A", 1, 1), 0u);
  EXPECT_EQ(s.registry_bind_name(handle, 1, "B", 1, 2), status_code::out_of_memory);
  EXPECT_EQ(s.registry_bind_name(handle, 1, "C", 1, 3), status_code::out_of_memory);
  h.controls().clear_own_memory_plan();
  EXPECT_EQ(s.registry_bind_name(handle, 1, "D", 1, 4), 0u);
  EXPECT_EQ(h.registry().keys(), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(h.controls().own_memory_requests(), 4u);
  EXPECT_EQ(h.out_of_memory_count(), 2u);
}

TEST(OwnMemory, WhatACallbackThrowsStopsAtTheService) {
  struct Case {
    const char* what;
    std::function<status()> thrower;
    status expected;
    std::uint64_t shortfalls;
  };
  const Case cases[] = {
      {"out of memory", []() -> status { throw std::bad_alloc(); }, status_code::out_of_memory, 1},
      {"anything else", []() -> status { throw std::runtime_error("filter"); },
       status_code::host_fault, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host h;
    h.controls().set_numeric_read_filter([&c](std::string_view) { return c.thrower(); });
    reader_call_builder call;
    call.set_field("12").set_value_bits(7);
    EXPECT_EQ(call.call(h.services().standard_numeric_read), c.expected);
    EXPECT_EQ(call.value_bits(), 7u);
    EXPECT_EQ(h.out_of_memory_count(), c.shortfalls);

    h.on_failure([&c](const failure_report&) { c.thrower(); });
    h.services().report_failure(1016, 0);  // returns
    EXPECT_EQ(h.controls().failures().size(), 1u);
    EXPECT_EQ(h.out_of_memory_count(), 2 * c.shortfalls);
  }
}

}  // namespace
}  // namespace hostsim
