// The shared euro state and the euro sign resolution, run against the
// simulated host with the module's routines linked in directly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "euro/euro_state.hpp"
#include "host/host_context.hpp"
#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"

namespace {

using hostsim::encoding_id::iso_8859_1;
using hostsim::encoding_id::iso_8859_15;
using hostsim::encoding_id::utf_8;
using hostsim::encoding_id::windows_1252;

// The registry calls are expected to log a key length of 14, which is this text without its
// terminating zero.
constexpr char kKey[] = "__FMT_TAVELNOR";

// Gives each test a fresh host and registry and makes that host the module's current one.
// Recording runs from the start, so an empty call log at the end of a test proves that the module
// made no recorded call.
class EuroStateTest : public ::testing::Test {
 protected:
  explicit EuroStateTest(std::int32_t encoding = windows_1252) : host_(encoding) {
    // acquire_euro_state, find_euro_state and resolve_euro_char take no host argument, so this
    // pointer must be set before the first of them runs.
    morvanel::current_host = static_cast<morvanel::host_context*>(host_.context());
    host_.controls().set_recording(true);
  }
  // The body of the destructor runs before host_ is destroyed, so the check covers the whole test.
  ~EuroStateTest() override { EXPECT_EQ(host_.controls().misuse_count(), 0u); }

  // Keeps the order of the log, so comparing the result with a list pins which calls were made,
  // how many and in what order.
  std::vector<std::string> call_names() const {
    std::vector<std::string> names;
    for (const auto& call : host_.controls().call_log()) {
      names.push_back(call.name);
    }
    return names;
  }

  // Acquires the state and resolves it anew on each call. A test can therefore change the option
  // or the conversion between two calls and see the effect on the same record.
  unsigned char resolved() {
    morvanel::euro_state* state = morvanel::acquire_euro_state();
    EXPECT_NE(state, nullptr);
    morvanel::resolve_euro_char(state);
    return state->euro_char;
  }

  hostsim::host host_;
};

struct encoding_case {
  std::int32_t encoding;
  unsigned char euro_char;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is named by its encoding
// and not by its raw bytes.
void PrintTo(const encoding_case& c, std::ostream* out) {
  *out << "encoding " << c.encoding;
}

class ConvertedEuroSign : public ::testing::TestWithParam<encoding_case> {};

TEST_P(ConvertedEuroSign, IsTheSingleByteOrE) {
  // The encoding comes from the parameter, so the test builds its own host and has to make it
  // current before acquiring the state.
  hostsim::host host(GetParam().encoding);
  morvanel::current_host = static_cast<morvanel::host_context*>(host.context());
  morvanel::euro_state* state = morvanel::acquire_euro_state();
  ASSERT_NE(state, nullptr);
  morvanel::resolve_euro_char(state);
  EXPECT_EQ(state->euro_char, GetParam().euro_char);
}

// WINDOWS-1252 and ISO-8859-15 both have the sign as a single byte but at different places, so a
// fixed byte would fail one of the two.
INSTANTIATE_TEST_SUITE_P(Encodings, ConvertedEuroSign,
                         ::testing::Values(encoding_case{windows_1252, 0x80},
                                           encoding_case{iso_8859_15, 0xA4},
                                           // three bytes: no single byte stands for it
                                           encoding_case{utf_8, 'E'},
                                           // no euro sign at all: the conversion fails
                                           encoding_case{iso_8859_1, 'E'}));

TEST_F(EuroStateTest, ScriptedConversionsGiveEOnFailureAndZeroWhenNothingIsWritten) {
  host_.controls().script_transcode(
      hostsim::transcode_script{hostsim::status_code::unrepresentable, ""});
  EXPECT_EQ(resolved(), 'E');
  // Success with nothing written is not treated as a failure: the byte becomes 0x00, and 'E' is
  // not put in its place.
  host_.controls().script_transcode(hostsim::transcode_script{hostsim::status_code::ok, ""});
  EXPECT_EQ(resolved(), 0x00);
  // The conversion succeeds but writes two bytes. Neither may be taken alone, so the result is
  // 'E', as it is for the three bytes of UTF-8.
  host_.controls().script_transcode(
      hostsim::transcode_script{hostsim::status_code::ok, "\x81\x82"});
  EXPECT_EQ(resolved(), 'E');
}

TEST_F(EuroStateTest, ConversionIsAskedForTheEuroSignFromUtf16IntoTheCurrentEncoding) {
  resolved();
  for (const auto& call : host_.controls().call_log()) {
    if (call.name == "transcode") {
      // U+20AC in UTF-16 with the low byte first. The explicit length of 2 compares exactly those
      // two bytes.
      EXPECT_EQ(call.text, std::string("\xAC\x20", 2));
      // source length, source encoding, capacity, destination encoding, last argument
      EXPECT_EQ(std::vector<std::int64_t>(call.values.begin(), call.values.begin() + 5),
                (std::vector<std::int64_t>{2, 25, 4, windows_1252, 0}));
      // The first conversion found settles the test; leaving the loop means none was made, which
      // is a failure.
      return;
    }
  }
  ADD_FAILURE() << "no transcode call";
}

// The text of the DEBUG option and the byte expected after it. "EURO=123" gives 0x12, as only two
// hex digits are taken, and in "EURO=XY EURO=A4" the first key counts, so its bad digits leave
// 0x80 standing.
struct override_case {
  std::string value;
  unsigned char euro_char;
};

void PrintTo(const override_case& c, std::ostream* out) {
  *out << '"' << c.value << '"';
}

class DebugOverride : public EuroStateTest, public ::testing::WithParamInterface<override_case> {};

TEST_P(DebugOverride, SetsOrLeavesTheConvertedByte) {
  // The option has to be set before the resolution, which is when it is read.
  host_.set_option("DEBUG", GetParam().value);
  EXPECT_EQ(resolved(), GetParam().euro_char) << '"' << GetParam().value << '"';
}

// Under WINDOWS-1252 the converted byte is 0x80.
INSTANTIATE_TEST_SUITE_P(
    Values, DebugOverride,
    ::testing::Values(override_case{"EURO=A4", 0xA4}, override_case{"euro=a4", 0xA4},
                      override_case{"E U R O = A 4", 0xA4}, override_case{"TRACE EURO=A4 X", 0xA4},
                      override_case{"EURO=123", 0x12}, override_case{"EURO=00", 0x00},
                      override_case{"EURO=8", 0x80}, override_case{"EURO=8   ", 0x80},
                      override_case{"EURO=G1", 0x80}, override_case{"EURO=1G", 0x80},
                      override_case{"EURO=XY EURO=A4", 0x80}, override_case{"EURO", 0x80},
                      override_case{"", 0x80},
                      // the key and its digits end at byte 200: still seen
                      override_case{std::string(193, 'x') + "EURO=A4", 0xA4},
                      // one byte further and the second digit is beyond the first 200 bytes
                      override_case{std::string(194, 'x') + "EURO=A4", 0x80},
                      // blanks count toward the 200 bytes before they are taken out
                      override_case{std::string(194, ' ') + "EURO=A4", 0x80}));

TEST_F(EuroStateTest, WithoutTheOptionTheConvertedByteStands) {
  EXPECT_EQ(resolved(), 0x80);
}

// An override must not stick to the record. The same state goes from 0xA4 to 0x41 and, once the
// option is cleared, back to the converted 0x80.
TEST_F(EuroStateTest, AChangedOptionShowsAtTheNextResolution) {
  host_.set_option("DEBUG", "EURO=A4");
  EXPECT_EQ(resolved(), 0xA4);
  host_.set_option("DEBUG", "EURO=41");
  EXPECT_EQ(resolved(), 0x41);
  host_.clear_option("DEBUG");
  EXPECT_EQ(resolved(), 0x80);
}

// The encoding is a constructor argument of the host, so a UTF-8 variant needs a fixture of its
// own.
class MultiByteEuroStateTest : public EuroStateTest {
 protected:
  MultiByteEuroStateTest() : EuroStateTest(utf_8) {}
};

TEST_F(MultiByteEuroStateTest, OptionIsUpperCasedByTheHostService) {
  host_.set_option("DEBUG", "euro=a4");
  EXPECT_EQ(resolved(), 0xA4);
  std::vector<std::string> names = call_names();
  // The right byte alone would not show who did the upper-casing; the call log does.
  EXPECT_NE(std::find(names.begin(), names.end(), "upcase_in_place"), names.end());
}

// Pins the path for an unknown key: look up, get an id, bind the key to it, allocate the record,
// store it. Binding comes before allocating, which is why a failed allocation leaves a bound key
// without an item.
TEST_F(EuroStateTest, CreationCallsTheRegistryInOrder) {
  morvanel::euro_state* state = morvanel::acquire_euro_state();
  ASSERT_NE(state, nullptr);
  // A copy, so the registry queries further down cannot alter what is being checked.
  const auto log = host_.controls().call_log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].name, "registry_lookup");
  EXPECT_EQ(log[0].text, kKey);
  EXPECT_EQ(log[0].values[0], 0);
  EXPECT_EQ(log[0].values[1], 14);
  EXPECT_EQ(log[1].name, "registry_new_id");
  EXPECT_EQ(log[1].values[0], 0);
  EXPECT_EQ(log[1].values[1], 0);
  // The id the registry gave out. The same value must come back in the bind and set calls, or the
  // key would lead to another entry.
  const std::int64_t id = log[1].values[2];
  EXPECT_EQ(log[2].name, "registry_bind_name");
  EXPECT_EQ(log[2].text, kKey);
  EXPECT_EQ(log[2].values, (std::vector<std::int64_t>{1, 14, id}));
  EXPECT_EQ(log[3].name, "registry_allocator");
  // The size and the flags of the request: a record of 32 bytes.
  EXPECT_EQ(log[3].values, (std::vector<std::int64_t>{32, 0x2006}));
  EXPECT_EQ(log[4].name, "registry_set");
  EXPECT_EQ(log[4].values[0], id);
  EXPECT_EQ(host_.registry().item_for(kKey), state);
  // The record comes from the registry's allocator and not from the module's own memory.
  EXPECT_TRUE(host_.registry().own_allocator().owns(state));
}

TEST_F(EuroStateTest, ARecordOfAnotherModuleIsReusedAndOnlyByte24Changes) {
  auto* record = static_cast<unsigned char*>(host_.registry().create_item(kKey, 32));
  unsigned char before[32];
  std::memcpy(before, record, sizeof before);
  // Leaves only the module's own calls in the log checked below.
  host_.controls().clear_call_log();

  morvanel::euro_state* state = morvanel::acquire_euro_state();
  EXPECT_EQ(static_cast<void*>(state), record);
  EXPECT_EQ(call_names(), std::vector<std::string>{"registry_lookup"});
  morvanel::resolve_euro_char(state);

  // The expected change is made in the snapshot, and then all 32 bytes are compared, so a write to
  // any other byte of the foreign record shows.
  before[24] = 0x80;
  EXPECT_EQ(std::memcmp(record, before, sizeof before), 0);
}

TEST_F(EuroStateTest, IdsOnOtherPagesReachTheirItems) {
  // Chosen before the state is created, so that the new key is bound to this id.
  host_.controls().set_next_registry_id(0x00030005);
  morvanel::euro_state* created = morvanel::acquire_euro_state();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(host_.registry().item(0x00030005), created);
  EXPECT_EQ(morvanel::find_euro_state(), created);
  // A second acquire must find the existing record and not create another.
  EXPECT_EQ(morvanel::acquire_euro_state(), created);
}

TEST_F(EuroStateTest, WithoutOwnerRecordNoRegistryIsTouched) {
  host_.controls().set_no_owner_record(true);
  EXPECT_EQ(morvanel::acquire_euro_state(), nullptr);
  EXPECT_EQ(morvanel::find_euro_state(), nullptr);
  EXPECT_TRUE(host_.controls().call_log().empty());
}

TEST_F(EuroStateTest, FailedAllocationIsReportedAndTheNextAcquireMendsTheBoundKey) {
  // Only the first request fails, so the second acquire below can succeed.
  host_.controls().registry_allocator().fail_nth(1);
  EXPECT_EQ(morvanel::acquire_euro_state(), nullptr);
  ASSERT_EQ(host_.controls().failures().size(), 1u);
  EXPECT_EQ(host_.controls().failures()[0].code, 1016);
  EXPECT_EQ(host_.controls().failures()[0].detail, 1016);
  // The key is bound, its entry empty.
  const auto id = host_.registry().id_of(kKey);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(morvanel::find_euro_state(), nullptr);

  host_.controls().clear_call_log();
  morvanel::euro_state* state = morvanel::acquire_euro_state();
  ASSERT_NE(state, nullptr);
  // The key is already bound, so neither a new id nor a second binding is asked for; the missing
  // record is allocated and stored under the old id.
  EXPECT_EQ(call_names(),
            (std::vector<std::string>{"registry_lookup", "registry_allocator", "registry_set"}));
  EXPECT_EQ(host_.registry().item(*id), state);
  EXPECT_EQ(morvanel::find_euro_state(), state);
  // Still the one report from the first attempt: mending adds none.
  EXPECT_EQ(host_.controls().failures().size(), 1u);
}

TEST_F(EuroStateTest, EveryFailedAllocationIsReported) {
  // Every request fails from here on. Two acquires give two reports but only one key, because the
  // second attempt goes on with the key bound by the first.
  host_.controls().registry_allocator().fail_from(1);
  EXPECT_EQ(morvanel::acquire_euro_state(), nullptr);
  EXPECT_EQ(morvanel::acquire_euro_state(), nullptr);
  EXPECT_EQ(host_.controls().failures().size(), 2u);
  EXPECT_EQ(host_.registry().keys().size(), 1u);
}

// A null state is accepted, so the result of a failed acquire can be passed straight on; no
// conversion is asked for.
TEST_F(EuroStateTest, ResolvingNoStateCallsNothing) {
  morvanel::resolve_euro_char(nullptr);
  EXPECT_TRUE(host_.controls().call_log().empty());
}

// Unlike acquire_euro_state, finding stops after the lookup and binds no key.
TEST_F(EuroStateTest, FindingAnUnboundKeyYieldsNullAndCreatesNothing) {
  EXPECT_EQ(morvanel::find_euro_state(), nullptr);
  EXPECT_EQ(call_names(), std::vector<std::string>{"registry_lookup"});
  EXPECT_TRUE(host_.registry().keys().empty());
}

}  // namespace
