// The host_context memory image seen the way a module sees it: this file alone
// spells the byte offsets a module reads, so a host whose records drift from
// them fails here, independently of hostsim's own layout definitions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"

namespace hostsim {
namespace {

// Reads the host's memory image through raw byte offsets and compares what it finds with what the
// host's own accessors report. The reader copies each value out with memcpy, so it needs neither
// alignment nor a matching C++ type at that address. Small helpers chain such reads to follow
// pointers from the context to services, the registry and its items. The tests then change the
// host through its controls, its encoding or the registry services, and read the same context
// again to see the change arrive.
template <typename T>
T at(const void* base, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(base) + offset, sizeof value);
  return value;
}

// Follows two levels of 8-byte pointers. For table 39, slot 166, the table pointer lies at byte
// 312 of the directory and the service pointer at byte 1328 of that table.
void* service_in_table(const void* context, int table, int slot) {
  const void* directory = at<const void*>(context, 0x000);
  const void* entries = at<const void*>(directory, 8 * static_cast<std::size_t>(table));
  return at<void*>(entries, 8 * static_cast<std::size_t>(slot));
}

// Takes two hops: the context holds a pointer at 0x020, and the record it leads to holds the
// registry at 0x110.
void* registry_handle(const void* context) {
  return at<void*>(at<const void*>(context, 0x020), 0x110);
}

// The upper 16 bits of the id choose the page and the lower 16 the entry on it. Id 0x00030005
// reads the page pointer at 0x30 + 24 = 0x48, then the item at byte 40 of that page. The page must
// exist, since its pointer is followed unchecked.
void* directory_item(const void* directory, std::uint32_t id) {
  const void* page = at<const void*>(directory, 0x30 + 8 * std::size_t{id >> 16});
  return at<void*>(page, 8 * std::size_t{id & 0xFFFF});
}

TEST(ContextImage, ServiceDirectoryReachesEveryServiceAtItsSlot) {
  host h;
  const void* context = h.context();
  EXPECT_EQ(service_in_table(context, 0, 190), h.service_entry(0, 190));
  EXPECT_EQ(service_in_table(context, 0, 305),
            reinterpret_cast<void*>(h.services().standard_numeric_read));
  EXPECT_EQ(service_in_table(context, 0, 333), reinterpret_cast<void*>(h.services().transcode));
  EXPECT_EQ(service_in_table(context, 39, 4), reinterpret_cast<void*>(h.services().report_failure));
  EXPECT_EQ(service_in_table(context, 39, 166),
            reinterpret_cast<void*>(h.services().registry_lookup));
}

TEST(ContextImage, UseMarksAreWrittenWhereTheHostReadsThem) {
  host h;
  auto* marks = at<unsigned char*>(h.context(), 0x008);
  std::atomic_ref<unsigned char>(marks[39]).store(1, std::memory_order_relaxed);
  EXPECT_TRUE(h.controls().table_used(39));
  EXPECT_FALSE(h.controls().table_used(0));
  // Clearing works on the same bytes the marks pointer leads to, so the pointer read earlier still
  // shows the result.
  h.controls().clear_use_marks();
  EXPECT_EQ(marks[39], 0);
}

TEST(ContextImage, OwnerRecordHoldsTheRegistryWithItsAllocator) {
  host h;
  void* registry = registry_handle(h.context());
  EXPECT_EQ(registry, h.registry().handle());
  EXPECT_EQ(at<void*>(registry, 0x28), h.registry().own_allocator().object());
  EXPECT_EQ(at<void*>(h.context(), 0x050), h.host_allocator().object());
}

TEST(ContextImage, NoOwnerRecordSwitch) {
  host h;
  EXPECT_EQ(at<const void*>(h.context(), 0x2F8), nullptr);
  h.controls().set_no_owner_record(true);
  EXPECT_NE(at<const void*>(h.context(), 0x2F8), nullptr);
  h.controls().set_no_owner_record(false);
  EXPECT_EQ(at<const void*>(h.context(), 0x2F8), nullptr);
}

TEST(ContextImage, TablesDescriptionAndLocaleFollowTheCurrentEncoding) {
  host h(encoding_id::windows_1252);
  const void* context = h.context();
  const auto* map = at<const unsigned char*>(context, 0x030);
  const auto* classes = at<const unsigned char*>(context, 0x040);
  EXPECT_EQ(map[0xE9], 0xC9);
  EXPECT_EQ(classes[0x61], 0x02);  // 'a'
  const void* description = at<const void*>(context, 0x068);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(at<std::uint64_t>(description, 0x18), 0u);
  const void* locale = at<const void*>(context, 0x108);
  EXPECT_EQ(at<std::int32_t>(locale, 0x2C), encoding_id::windows_1252);

  h.set_encoding(encoding_id::utf_8);
  // The context address stays the same across the change, but the description, locale and map
  // pointers are read afresh from it, as the host may put other ones there.
  EXPECT_NE(at<std::uint64_t>(at<const void*>(context, 0x068), 0x18), 0u);
  EXPECT_EQ(at<std::int32_t>(at<const void*>(context, 0x108), 0x2C), encoding_id::utf_8);
  // In UTF-8 the byte 0xE9 only begins a longer character, so it maps to itself instead of to
  // 0xC9.
  EXPECT_EQ(at<const unsigned char*>(context, 0x030)[0xE9], 0xE9);

  h.controls().set_encoding_description_present(false);
  EXPECT_EQ(at<const void*>(context, 0x068), nullptr);
}

TEST(ContextImage, LookupDirectoryHoldsItemsOnTheirPages) {
  host h;
  void* registry = registry_handle(h.context());
  int first = 0;
  int paged = 0;
  std::uint32_t id = 0;
  h.services().registry_new_id(registry, &id, 0, 0);
  h.services().registry_bind_name(registry, 1, "FIRST", 5, id);
  h.services().registry_set(registry, id, &first);
  // Forces the next id onto page 3, entry 5, so that the paging is exercised and not just the low
  // ids.
  h.controls().set_next_registry_id(0x00030005);
  h.services().registry_new_id(registry, &id, 0, 0);
  h.services().registry_bind_name(registry, 1, "PAGED", 5, id);
  h.services().registry_set(registry, id, &paged);

  void* directory = nullptr;
  ASSERT_EQ(h.services().registry_lookup(registry, 0, "PAGED", 5, &id, &directory), 0u);
  EXPECT_EQ(id, 0x00030005u);
  EXPECT_EQ(directory_item(directory, id), &paged);
  // The earlier item must still be found once an id on another page has been added.
  ASSERT_EQ(h.services().registry_lookup(registry, 0, "FIRST", 5, &id, &directory), 0u);
  EXPECT_EQ(directory_item(directory, id), &first);
}

}  // namespace
}  // namespace hostsim
