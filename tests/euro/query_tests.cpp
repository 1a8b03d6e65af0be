// The query entry through the loaded module: the lists it hands out, the euro
// sign it prepares, and what it does when the host allocator yields nothing.
#include <cstring>

#include "module_fixture.hpp"

namespace {

using morvanel_test::LoadedModuleTest;

// Lets the tests read the record straight from the host's registry, without asking the module what
// it stored.
constexpr char kKey[] = "__FMT_TAVELNOR";

class QueryTest : public LoadedModuleTest {
 protected:
  // Under the base fixture's default, UTF-8, the resolved sign would be 'E', the same as the
  // fallback. Here it is 0x80, so the two can be told apart.
  QueryTest() : LoadedModuleTest(hostsim::encoding_id::windows_1252) {}

  // Yields byte 24 of the record, or 0 when there is no record. The signs expected in these tests
  // are 0x80, 0xA4 and 0x24, so 0 cannot be mistaken for one of them.
  unsigned char euro_char() const {
    const auto* record = static_cast<const unsigned char*>(
        const_cast<hostsim::host&>(host_).registry().item_for(kKey));
    return record != nullptr ? record[24] : 0;
  }
};

TEST_F(QueryTest, OtherKindsYieldNullAndTouchNothing) {
  host_.controls().set_recording(true);
  // Compared as a difference, so requests made before this point do not count.
  const auto allocations = host_.controls().host_allocator().allocation_count();
  // The values next to the valid kinds 1 and 2, and a negative one.
  for (std::int32_t kind : {0, 3, -1}) {
    EXPECT_EQ(module_.query(kind), nullptr) << kind;
  }
  EXPECT_EQ(host_.controls().host_allocator().allocation_count(), allocations);
  EXPECT_TRUE(host_.controls().call_log().empty());
  EXPECT_TRUE(host_.controls().failures().empty());
  EXPECT_TRUE(host_.registry().keys().empty());
}

TEST_F(QueryTest, EachNameQueryYieldsANewListPointingAtTheReaderDefinition) {
  host_.controls().host_allocator().clear_requests();
  auto* first = static_cast<unsigned char*>(module_.query(1));
  auto* second = static_cast<unsigned char*>(module_.query(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // Equal bytes in separate blocks mean that both lists hold the same pointer to the definition.
  EXPECT_EQ(std::memcmp(first, second, 16), 0);

  std::int32_t count;
  std::memcpy(&count, first, sizeof count);
  EXPECT_EQ(count, 1);
  // Bytes 4 to 7 keep the allocator's fill.
  EXPECT_EQ(first[4], 0xA5);
  EXPECT_EQ(first[7], 0xA5);
  const char* definition;
  // The pointer sits at offset 8: 4 bytes of count, 4 left unset and 8 of pointer make up the 16
  // bytes requested.
  std::memcpy(&definition, first + 8, sizeof definition);
  EXPECT_STREQ(definition, "@EUROX");

  const auto requests = host_.controls().host_allocator().requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.size, 16u);
    EXPECT_EQ(request.flags, 0x2006u);
  }
  EXPECT_TRUE(host_.host_allocator().owns(first));
}

TEST_F(QueryTest, RoutineQueryPreparesTheEuroSignAndYieldsTheReader) {
  host_.controls().host_allocator().clear_requests();
  auto* list = static_cast<unsigned char*>(module_.query(2));
  ASSERT_NE(list, nullptr);
  // Checked before any field is read, so the query itself must have resolved the sign.
  EXPECT_EQ(euro_char(), 0x80);
  const auto requests = host_.controls().host_allocator().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].size, 16u);
  EXPECT_EQ(requests[0].flags, 0x2006u);
  EXPECT_EQ(list[0], 0xA5);  // bytes 0 to 7 as allocated

  hostsim::reader_routine routine;
  std::memcpy(&routine, list + 8, sizeof routine);
  morvanel_test::expect_reads_a_euro_field(routine);
}

TEST_F(QueryTest, EveryRoutineQueryResolvesAfresh) {
  ASSERT_NE(module_.query(2), nullptr);
  EXPECT_EQ(euro_char(), 0x80);
  // The module stays loaded and the record already exists; only a new resolution can turn 0x80
  // into 0xA4.
  host_.set_encoding(hostsim::encoding_id::iso_8859_15);
  ASSERT_NE(module_.query(2), nullptr);
  EXPECT_EQ(euro_char(), 0xA4);
  host_.set_option("DEBUG", "EURO=24");
  ASSERT_NE(module_.query(2), nullptr);
  EXPECT_EQ(euro_char(), 0x24);
}

struct FailedListCase {
  std::int32_t kind;
  unsigned char euro_char_after;  // 0: no euro state
};

// A list the host allocator cannot give is reported once as an allocation
// failure; the euro sign a routine query prepared before it stands.
TEST_F(QueryTest, AFailedListIsReportedOnce) {
  // The order matters. The name query goes first, while no euro state exists; after the routine
  // query the record would stay and the expected 0 would fail.
  for (const FailedListCase c : {FailedListCase{1, 0}, FailedListCase{2, 0x80}}) {
    SCOPED_TRACE(c.kind);
    // Each case must add exactly one report of its own.
    host_.controls().clear_failures();
    host_.controls().host_allocator().fail_nth(1);
    EXPECT_EQ(module_.query(c.kind), nullptr);
    ASSERT_EQ(host_.controls().failures().size(), 1u);
    EXPECT_EQ(host_.controls().failures()[0].code, hostsim::failure_code::allocation_failed);
    EXPECT_EQ(host_.controls().failures()[0].detail, 0);
    EXPECT_EQ(euro_char(), c.euro_char_after);
  }
}

TEST_F(QueryTest, RoutineQueryWithoutOwnerRecordStillYieldsTheReader) {
  host_.controls().set_no_owner_record(true);
  EXPECT_NE(module_.query(2), nullptr);
  // A missing owner record is not an allocation failure, so nothing is reported and the list is
  // still handed out.
  EXPECT_TRUE(host_.controls().failures().empty());
  EXPECT_TRUE(host_.registry().keys().empty());
}

}  // namespace
