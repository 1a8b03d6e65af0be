// Allocator objects: called the way modules call them, through the routine in
// the object's first field; the host owns and frees every block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "hostsim/allocator.hpp"
#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"

namespace hostsim {
namespace {

// Calls each allocator as a module would and checks what it hands out, records, refuses and frees.
// The helper copies the routine out of the object's first field with memcpy, then passes the
// object itself as first argument, so the routine can tell which allocator it serves. The tests
// steer failures and the fill through allocator_controls and read the counters back from it, while
// ownership and release go through the allocator. The last two tests reach the same behaviour
// through a whole host, which has one allocator of its own and one for its registry.
void* allocate_through_object(allocator& a, std::uint64_t size, std::uint32_t flags) {
  void* object = a.object();
  allocate_fn routine;
  std::memcpy(&routine, object, sizeof routine);
  return routine(object, size, flags);
}

TEST(Allocator, NewBlocksHoldTheFillPattern) {
  allocator a;
  allocator_controls controls(a);
  auto* block = static_cast<unsigned char*>(allocate_through_object(a, 16, 0x2006));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(block[i], 0xA5) << i;
  }
  // A new fill applies to blocks allocated after this call, so the test needs a second allocation
  // to see it.
  controls.set_fill(0x00);
  block = static_cast<unsigned char*>(allocate_through_object(a, 8, 0x2006));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(block[i], 0x00) << i;
  }
}

TEST(Allocator, RecordsEachRequestsSizeAndFlags) {
  allocator a;
  allocator_controls controls(a);
  void* first = allocate_through_object(a, 16, 0x2006);
  void* second = allocate_through_object(a, 32, 0x0001);
  const auto requests = controls.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].size, 16u);
  EXPECT_EQ(requests[0].flags, 0x2006u);
  EXPECT_EQ(requests[0].block, first);
  EXPECT_EQ(requests[1].size, 32u);
  EXPECT_EQ(requests[1].flags, 0x0001u);
  EXPECT_EQ(requests[1].block, second);
  EXPECT_EQ(controls.allocation_count(), 2u);
  EXPECT_EQ(controls.live_blocks(), 2u);
  // Live bytes add up the requested sizes, 16 + 32 = 48, with no padding or bookkeeping counted.
  EXPECT_EQ(controls.live_bytes(), 48u);
}

TEST(Allocator, FailsTheNthAllocationOnly) {
  allocator a;
  allocator_controls controls(a);
  controls.fail_nth(2);
  EXPECT_NE(allocate_through_object(a, 8, 0), nullptr);
  EXPECT_EQ(allocate_through_object(a, 8, 0), nullptr);
  EXPECT_NE(allocate_through_object(a, 8, 0), nullptr);
  // A refused request still counts as an allocation: three calls give a count of 3, of which 1
  // failed and 2 left live blocks.
  EXPECT_EQ(controls.allocation_count(), 3u);
  EXPECT_EQ(controls.failed_count(), 1u);
  EXPECT_EQ(controls.live_blocks(), 2u);
  // The refused request keeps its place in the record, with a null block, so indexes match the
  // order of the calls.
  EXPECT_EQ(controls.requests()[1].block, nullptr);
}

TEST(Allocator, FailsEveryAllocationFromTheNthOn) {
  allocator a;
  allocator_controls controls(a);
  allocate_through_object(a, 8, 0);  // counting starts at the plan, not at creation
  controls.fail_from(3);
  EXPECT_NE(allocate_through_object(a, 8, 0), nullptr);
  EXPECT_NE(allocate_through_object(a, 8, 0), nullptr);
  EXPECT_EQ(allocate_through_object(a, 8, 0), nullptr);
  EXPECT_EQ(allocate_through_object(a, 8, 0), nullptr);
  // This plan has no end of its own, unlike fail_nth, so it must be cleared before requests
  // succeed again.
  controls.clear_failure_plan();
  EXPECT_NE(allocate_through_object(a, 8, 0), nullptr);
}

TEST(Allocator, FailNextIsOne) {
  allocator a;
  allocator_controls controls(a);
  controls.fail_nth(1);
  EXPECT_EQ(allocate_through_object(a, 8, 0), nullptr);
  EXPECT_NE(allocate_through_object(a, 8, 0), nullptr);
}

TEST(Allocator, ZeroBytesYieldADistinctBlockAndHugeRequestsFail) {
  allocator a;
  void* first = allocate_through_object(a, 0, 0);
  void* second = allocate_through_object(a, 0, 0);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(first, second);
  // 1 << 40 bytes is one tebibyte; the request is answered with null.
  EXPECT_EQ(allocate_through_object(a, std::uint64_t{1} << 40, 0), nullptr);
}

TEST(Allocator, ReleaseFreesOnlyItsOwnBlocks) {
  allocator a;
  allocator_controls controls(a);
  allocator other;
  void* block = allocate_through_object(a, 8, 0);
  void* foreign = allocate_through_object(other, 8, 0);
  // Releasing a block of another allocator returns false and leaves it with its owner.
  EXPECT_FALSE(a.release(foreign));
  EXPECT_TRUE(other.owns(foreign));
  EXPECT_TRUE(a.owns(block));
  EXPECT_TRUE(a.release(block));
  EXPECT_FALSE(a.owns(block));
  // A second release of the same block is refused, because the first one ended the ownership.
  EXPECT_FALSE(a.release(block));
  EXPECT_EQ(controls.live_blocks(), 0u);
  EXPECT_TRUE(other.owns(foreign));
}

TEST(Allocator, ReleaseAllFreesEveryBlockAndForgetsTheRequests) {
  allocator a;
  allocator_controls controls(a);
  void* first = allocate_through_object(a, 8, 0);
  void* second = allocate_through_object(a, 24, 0);
  controls.fail_nth(1);
  EXPECT_EQ(allocate_through_object(a, 8, 0), nullptr);
  // The result counts the blocks freed, so the refused third request adds nothing to it.
  EXPECT_EQ(a.release_all(), 2u);
  EXPECT_FALSE(a.owns(first));
  EXPECT_FALSE(a.owns(second));
  EXPECT_EQ(controls.live_blocks(), 0u);
  EXPECT_EQ(controls.live_bytes(), 0u);
  EXPECT_TRUE(controls.requests().empty());
  EXPECT_EQ(controls.allocation_count(), 3u);  // the counts stand
  EXPECT_EQ(a.release_all(), 0u);
  // The allocator stays usable after release_all, and the one planned failure was already spent on
  // the third request.
  EXPECT_NE(allocate_through_object(a, 8, 0), nullptr);
  EXPECT_EQ(controls.live_blocks(), 1u);
}

// Blocks still live when the allocator goes are freed with it: the leak
// checker of the sanitizer build would report them otherwise.
TEST(Allocator, LiveBlocksAreFreedWithTheHost) {
  auto h = std::make_unique<host>();
  for (int i = 0; i < 4; ++i) {
    allocate_through_object(h->host_allocator(), 64, 0x2006);
    allocate_through_object(h->registry().own_allocator(), 32, 0x2006);
  }
  EXPECT_EQ(h->controls().host_allocator().live_blocks(), 4u);
  EXPECT_EQ(h->controls().registry_allocator().live_blocks(), 4u);
  // Destroys the host while eight blocks are live: 4 × 64 + 4 × 32 = 384 bytes.
  h.reset();
}

TEST(Allocator, HostAllocationsAppearInTheCallLog) {
  host h;
  h.controls().set_recording(true);
  void* block = allocate_through_object(h.host_allocator(), 16, 0x2006);
  allocate_through_object(h.registry().own_allocator(), 32, 0x2006);
  const auto log = h.controls().call_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].name, "host_allocator");
  // An allocator call is logged with -1 in place of a service table number.
  EXPECT_EQ(log[0].table, -1);
  // The logged values are the requested size, then the flags.
  EXPECT_EQ(log[0].values, (std::vector<std::int64_t>{16, 0x2006}));
  EXPECT_EQ(log[0].result, reinterpret_cast<std::uintptr_t>(block));
  EXPECT_EQ(log[1].name, "registry_allocator");
}

}  // namespace
}  // namespace hostsim
