// The named-item registry through its services, as a module calls them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"

namespace hostsim {
namespace {

constexpr char kKey[] = "__FMT_TAVELNOR";
// The length leaves out the terminating NUL: 14 characters in an array of 15. It has to change
// together with the key.
constexpr std::int32_t kKeyLength = 14;

// Members are initialised in the order they are declared, and s and handle are taken from h, so h
// must stay first. Each test gets a fresh fixture, so ids, names and items from one test do not
// reach the next.
class RegistryServices : public testing::Test {
 protected:
  host h;
  const service_routines& s = h.services();
  void* handle = h.registry().handle();

  // An id through the service, as a module takes one.
  std::uint32_t new_id() {
    std::uint32_t id = 0;
    // An ASSERT needs a function returning void, so a failed call is only recorded here and the
    // caller still gets whatever id holds.
    EXPECT_EQ(s.registry_new_id(handle, &id, 0, 0), 0u);
    return id;
  }
};

TEST_F(RegistryServices, UnboundKeyLeavesTheOutputsAlone) {
  // Both outputs start with recognisable values, so a lookup that cleared or overwrote them on a
  // miss would be noticed.
  std::uint32_t id = 0xDEADBEEF;
  void* directory = &id;
  EXPECT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength, &id, &directory),
            status_code::key_not_bound);
  EXPECT_EQ(id, 0xDEADBEEF);
  EXPECT_EQ(directory, &id);
}

TEST_F(RegistryServices, NewSetBindThenLookupFindsTheItem) {
  std::uint32_t id = 0;
  ASSERT_EQ(s.registry_new_id(handle, &id, 0, 0), 0u);
  int item = 0;
  // The name is bound before the item is set, so binding must not depend on an item being there.
  ASSERT_EQ(s.registry_bind_name(handle, 1, kKey, kKeyLength, id), 0u);
  ASSERT_EQ(s.registry_set(handle, id, &item), 0u);

  std::uint32_t found = 0;
  void* directory = nullptr;
  ASSERT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength, &found, &directory), 0u);
  EXPECT_EQ(found, id);
  EXPECT_NE(directory, nullptr);
  EXPECT_EQ(h.registry().item(id), &item);
  EXPECT_EQ(h.registry().item_for(std::string(kKey, kKeyLength)), &item);
}

TEST_F(RegistryServices, BoundBeforeSetIsFoundWithNoItem) {
  const std::uint32_t id = new_id();
  s.registry_bind_name(handle, 1, kKey, kKeyLength, id);
  std::uint32_t found = 0;
  void* directory = nullptr;
  EXPECT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength, &found, &directory), 0u);
  EXPECT_EQ(found, id);
  // The lookup succeeded although no item was set: an ok status proves the binding, not the item.
  EXPECT_EQ(h.registry().item(id), nullptr);
}

TEST_F(RegistryServices, IdsAreIssuedInSequenceAcrossPages) {
  EXPECT_EQ(new_id(), 1u);
  EXPECT_EQ(new_id(), 2u);
  h.controls().set_next_registry_id(0x00030005);
  EXPECT_EQ(new_id(), 0x00030005u);
  // The counter can also be set back. This is the last entry of page 1, so the next id carries out
  // of the low 16 bits and becomes entry 0 of page 2.
  h.controls().set_next_registry_id(0x0001FFFF);
  EXPECT_EQ(new_id(), 0x0001FFFFu);
  EXPECT_EQ(new_id(), 0x00020000u);
}

TEST_F(RegistryServices, ItemsOnDifferentPagesWithTheSameEntryStayApart) {
  int on_page_0 = 0;
  int on_page_3 = 0;
  // An id holds its page in the upper 16 bits and its entry in the lower 16: 0x00030005 is entry 5
  // of page 3. Neither id was issued by registry_new_id, and registry_set takes them all the same.
  s.registry_set(handle, 0x00000005, &on_page_0);
  s.registry_set(handle, 0x00030005, &on_page_3);
  EXPECT_EQ(h.registry().item(0x00000005), &on_page_0);
  EXPECT_EQ(h.registry().item(0x00030005), &on_page_3);
  // Nothing was set on page 2, which must read as no item even though a higher page is in use.
  EXPECT_EQ(h.registry().item(0x00020005), nullptr);
}

TEST_F(RegistryServices, KeysCompareAsExactBytesOfTheGivenLength) {
  s.registry_bind_name(handle, 1, kKey, kKeyLength, 7);
  std::uint32_t id = 0;
  void* directory = nullptr;
  // One byte less makes the key a mere prefix of the bound one; the lowercase key below has the
  // full length and differs only in case.
  EXPECT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength - 1, &id, &directory),
            status_code::key_not_bound);
  EXPECT_EQ(s.registry_lookup(handle, 0, "__fmt_tavelnor", kKeyLength, &id, &directory),
            status_code::key_not_bound);
  EXPECT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength, &id, &directory), 0u);
  EXPECT_EQ(id, 7u);
}

// Keys shorter than 8, of 8 to 16 and longer than 16 bytes are compared in
// different ways: every byte of each must count, a NUL included.
TEST_F(RegistryServices, EveryByteOfKeysOfEveryLengthCounts) {
  // The explicit 26 is needed: built from the pointer alone, the string would end at the NUL and
  // hold just "AB".
  const std::string bytes("AB\0DEFGHIJKLMNOPQRSTUVWXYZ", 26);
  const std::size_t lengths[] = {1, 7, 8, 9, 15, 16, 17, 24};
  for (std::size_t length : lengths) {
    // The keys are prefixes of the same bytes and are all bound before the first lookup. Each gets
    // 100 plus its length as its id, so 17 bytes yield 117 and a mix-up between two lengths shows
    // as a wrong id.
    s.registry_bind_name(handle, 1, bytes.data(), static_cast<std::int32_t>(length),
                         static_cast<std::uint32_t>(100 + length));
  }
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    const auto key_length = static_cast<std::int32_t>(length);
    std::uint32_t id = 0;
    void* directory = nullptr;
    ASSERT_EQ(s.registry_lookup(handle, 0, bytes.data(), key_length, &id, &directory), 0u);
    EXPECT_EQ(id, 100 + length);
    for (std::size_t changed = 0; changed < length; ++changed) {
      std::string other = bytes.substr(0, length);
      // Flipping this bit always changes the byte: 'A' (0x41) becomes 'a' (0x61), and the NUL
      // becomes a space. The length stays the same, so only comparing the content can refuse the
      // key.
      other[changed] = static_cast<char>(other[changed] ^ 0x20);
      EXPECT_EQ(s.registry_lookup(handle, 0, other.data(), key_length, &id, &directory),
                status_code::key_not_bound)
          << "byte " << changed;
    }
  }
}

TEST_F(RegistryServices, RebindingMovesTheKeyToTheNewId) {
  s.registry_bind_name(handle, 1, kKey, kKeyLength, 7);
  // Binding a bound key again is no error; the last id wins.
  s.registry_bind_name(handle, 1, kKey, kKeyLength, 9);
  EXPECT_EQ(h.registry().id_of(std::string(kKey, kKeyLength)), 9u);
}

TEST_F(RegistryServices, ForeignHandleAndBadArgumentsAreRefused) {
  // The services belong to h, so the handle of another live host must be refused by all four of
  // them.
  host other;
  void* foreign = other.registry().handle();
  std::uint32_t id = 0;
  void* directory = nullptr;
  EXPECT_EQ(s.registry_new_id(foreign, &id, 0, 0), status_code::foreign_registry);
  EXPECT_EQ(s.registry_set(foreign, 1, &id), status_code::foreign_registry);
  EXPECT_EQ(s.registry_bind_name(foreign, 1, kKey, kKeyLength, 1), status_code::foreign_registry);
  EXPECT_EQ(s.registry_lookup(foreign, 0, kKey, kKeyLength, &id, &directory),
            status_code::foreign_registry);
  EXPECT_EQ(s.registry_bind_name(handle, 1, kKey, -1, 1), status_code::bad_argument);
  EXPECT_EQ(s.registry_lookup(handle, 0, kKey, -1, &id, &directory), status_code::bad_argument);
  EXPECT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength, nullptr, &directory),
            status_code::bad_argument);
  EXPECT_EQ(s.registry_new_id(handle, nullptr, 0, 0), status_code::bad_argument);
  // Both registries are checked, since a refused bind could have left its name in either one.
  EXPECT_TRUE(other.registry().keys().empty());
  EXPECT_TRUE(h.registry().keys().empty());
}

TEST_F(RegistryServices, ItemCreatedByAnotherModuleIsFound) {
  // Fixes the id that create_item will take, as it draws on the same counter as registry_new_id.
  h.controls().set_next_registry_id(0x00030005);
  void* block = h.registry().create_item(std::string(kKey, kKeyLength), 32);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(h.registry().own_allocator().owns(block));
  std::uint32_t id = 0;
  void* directory = nullptr;
  ASSERT_EQ(s.registry_lookup(handle, 0, kKey, kKeyLength, &id, &directory), 0u);
  EXPECT_EQ(id, 0x00030005u);
  EXPECT_EQ(h.registry().item(id), block);
}

TEST_F(RegistryServices, RecordedCallsCarryKeyBytesLengthsAndIds) {
  // Recording starts before the first service call, so the log holds exactly the five calls below.
  h.controls().set_recording(true);
  std::uint32_t id = 0;
  void* directory = nullptr;
  s.registry_lookup(handle, 0, kKey, kKeyLength, &id, &directory);
  s.registry_new_id(handle, &id, 0, 0);
  s.registry_bind_name(handle, 1, kKey, kKeyLength, id);
  s.registry_set(handle, id, &id);
  s.registry_lookup(handle, 0, kKey, kKeyLength, &id, &directory);

  const auto log = h.controls().call_log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].name, "registry_lookup");
  EXPECT_EQ(log[0].text, kKey);
  // The values are the argument 0, the key length and the id found, with -1 standing for none. The
  // last lookup, after the bind, records 1 in that place.
  EXPECT_EQ(log[0].values, (std::vector<std::int64_t>{0, kKeyLength, -1}));
  EXPECT_EQ(log[0].result, status_code::key_not_bound);
  EXPECT_EQ(log[1].name, "registry_new_id");
  // The two zero arguments come first, then the id issued, which is 1 in a fresh registry.
  EXPECT_EQ(log[1].values, (std::vector<std::int64_t>{0, 0, 1}));
  EXPECT_EQ(log[2].name, "registry_bind_name");
  EXPECT_EQ(log[2].values, (std::vector<std::int64_t>{1, kKeyLength, 1}));
  EXPECT_EQ(log[3].name, "registry_set");
  // Only the first value, the id, is compared here.
  EXPECT_EQ(log[3].values[0], 1);
  EXPECT_EQ(log[4].values, (std::vector<std::int64_t>{0, kKeyLength, 1}));
  EXPECT_EQ(log[4].result, 0u);
}

}  // namespace
}  // namespace hostsim
