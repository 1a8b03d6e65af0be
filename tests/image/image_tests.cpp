// What the host sees of the module when it loads it: the exports, the image
// information block, the descriptor, the reader definition, the version record.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/dynamic_library.hpp"
#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"
#include "library_symbols.hpp"

namespace {

class ImageTest : public ::testing::Test {
 protected:
  // Opens the module against host_, which must already be constructed; the order of the members
  // below sees to that.
  ImageTest() : module_(hostsim::loaded_module::open(MORVANEL_MODULE_PATH, host_)) {}
  // Runs after each test of the fixture, while the members still exist. It covers host_ alone, so
  // a test that attaches a second host has to check that one itself.
  ~ImageTest() override { EXPECT_EQ(host_.controls().misuse_count(), 0u); }

  const hostsim::version_field& field(int i) const { return version_.fields[i]; }
  // A null text becomes "<null>", which keeps it apart from an empty one in comparisons.
  std::string text(int i) const { return field(i).text.value_or("<null>"); }

  // The order of these three members matters. The module is opened with the host and the version
  // is read from the module; destruction runs the other way, so the module goes while its host is
  // still alive.
  hostsim::host host_;
  hostsim::loaded_module module_;
  hostsim::version_view version_ = module_.version();
};

bool matches(const std::string& text, const char* pattern) {
  // regex_match must fit the whole text, so the patterns need no anchors.
  return std::regex_match(text, std::regex(pattern));
}

// Formats an instant in UTC, so the result does not depend on the time zone of the machine. The
// output has to fit in 64 characters with its terminator.
std::string utc(std::int64_t seconds, const char* format) {
  std::time_t t = seconds;
  std::tm tm{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of gmtime_r.
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char out[64];
  std::strftime(out, sizeof out, format, &tm);
  return out;
}

// The platform the build's compiler targets, as the version record names it.
constexpr const char* kTargetPlatform =
#if defined(_WIN32) && defined(__x86_64__)
    "wn-x86-64";
#elif defined(__linux__) && defined(__x86_64__)
    "lx-x86-64";
#elif defined(__linux__) && defined(__aarch64__)
    "lx-arm-64";
#else
    "unknown";
#endif

TEST(Exports, AreExactlyTheTwoEntries) {
  // Vectors are compared in order, so both the names and their order count, and a third export
  // fails the test.
  EXPECT_EQ(morvanel_test::exported_names(MORVANEL_MODULE_PATH),
            (std::vector<std::string>{"mcn_main", "tkvercn1"}));
}

// The module needs nothing from the process it is loaded into but these.
TEST(Exports, ImportOnlyPlainByteRoutines) {
#ifdef MORVANEL_SANITIZED
  GTEST_SKIP() << "a sanitized build imports its runtime";
#endif
#ifdef _WIN32
  GTEST_SKIP() << "a DLL's C runtime start-up code imports from KERNEL32 and msvcrt for "
                  "itself; the module's own imports are pinned by the Linux builds";
#else
  for (const std::string& name : morvanel_test::imported_names(MORVANEL_MODULE_PATH)) {
    EXPECT_TRUE(name == "memcpy" || name == "memmove" || name == "memset" || name == "strlen")
        << name;
  }
#endif
}

// Renders a record as hex, with the bytes that vary from build to build
// (addresses, build data) shown as "..".
std::string masked_hex(const unsigned char* bytes, std::size_t size,
                       const std::vector<std::pair<std::size_t, std::size_t>>& masked) {
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    bool hidden = false;
    for (auto [from, to] : masked) {
      // A range includes its first offset and leaves out its last: {0x20, 0x24} hides the four
      // bytes 0x20 to 0x23.
      hidden = hidden || (i >= from && i < to);
    }
    char cell[4];
    std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
    out += hidden ? ".." : cell;
    // Sixteen bytes to a row. The last byte also ends its row, so a 56-byte record makes three
    // full rows and one of eight.
    out += (i % 16 == 15 || i + 1 == size) ? "\n" : " ";
  }
  return out;
}

TEST_F(ImageTest, ConstantRecordsMatchTheGoldenLayout) {
  const auto* image = static_cast<const unsigned char*>(module_.attach(host_));
  const unsigned char* const* descriptors;
  // Offset 0x58 of the image block holds the address of the descriptor list, and the first entry
  // of that list is the descriptor. The address is itself masked in the rendering below.
  std::memcpy(&descriptors, image + 0x58, sizeof descriptors);
  const unsigned char* descriptor = descriptors[0];
  const auto* name_list = static_cast<const unsigned char*>(module_.query(1));
  ASSERT_NE(name_list, nullptr);
  const unsigned char* definition;
  // The address of the reader definition stands eight bytes into the answer to query 1.
  std::memcpy(&definition, name_list + 8, sizeof definition);

  std::string rendered = "image_info\n";
  // release, maintenance identifier, build date; two addresses
  rendered += masked_hex(image, 112, {{0x20, 0x24}, {0x26, 0x36}, {0x3A, 0x45}, {0x58, 0x68}});
  rendered += "descriptor_list\n";
  rendered += masked_hex(reinterpret_cast<const unsigned char*>(descriptors), 16, {{0, 8}});
  rendered += "module_descriptor\n";
  rendered += masked_hex(descriptor, 48, {{0x18, 0x20}, {0x24, 0x2C}});
  rendered += "reader_def\n";
  // Nothing is masked here: the definition must be the same, byte for byte, in each build.
  rendered += masked_hex(definition, 56, {});
  rendered += "version_record\n";
  for (const auto& f : version_.fields) {
    rendered += std::to_string(f.index) + " ";
    if (!f.is_text) {
      // Numbers are shown only as zero or not, since a value such as the build time changes
      // between builds.
      rendered += f.raw == 0 ? "zero" : "number";
    } else if (!f.text) {
      rendered += "null";
    } else if (f.index == 2 || f.index == 8 || f.index == 10 || f.index == 11 || f.index == 12 ||
               f.index == 14) {
      rendered += "\"" + *f.text + "\"";
    } else {
      // For the remaining texts only the length is fixed, so their content may change from build
      // to build but their size may not.
      rendered += "text of " + std::to_string(f.text->size());
    }
    rendered += "\n";
  }

  std::ifstream golden(std::string(MORVANEL_SOURCE_DIR) + "/tests/image/records.golden");
  ASSERT_TRUE(golden) << "tests/image/records.golden";
  std::stringstream expected;
  expected << golden.rdbuf();
  // Compared as a whole, so a deliberate change to a record's layout needs the golden file updated
  // with it.
  EXPECT_EQ(rendered, expected.str());
}

TEST_F(ImageTest, ImageInformationBlock) {
  const void* address = module_.attach(host_);
  const auto* bytes = static_cast<const unsigned char*>(address);
  // 22 characters and two zero bytes. memcmp is used because a string comparison would stop at the
  // first zero and not see the second.
  EXPECT_EQ(std::memcmp(bytes, "ZNQ_Image_Information=\0\0", 24), 0);

  const hostsim::image_info_view& image = module_.image();
  EXPECT_EQ(image.signature, 0xB0BDEBEDu);
  EXPECT_EQ(image.layout_value, 8u);
  EXPECT_TRUE(matches(image.release, R"(\d\.\d\d)")) << image.release;
  EXPECT_TRUE(matches(image.maintenance_id, R"(\d\.\d\d\.\d\d[A-Z]\d[A-Z]\d{6})"))
      << image.maintenance_id;
  // The identifier begins with the release, whose form d.dd is four characters long.
  EXPECT_EQ(image.maintenance_id.substr(0, 4), image.release);
  EXPECT_TRUE(matches(image.build_date, R"([A-Z][a-z]{2} [ 123]\d \d{4})")) << image.build_date;
  EXPECT_EQ(image.level, "001");
  EXPECT_FALSE(image.copyright.empty());
  EXPECT_EQ(image.copyright.find('\n'), std::string::npos);
}

TEST_F(ImageTest, McnMainReturnsTheSameBlockEveryTime) {
  const void* first = module_.attach(host_);
  EXPECT_EQ(module_.attach(host_), first);
  hostsim::host other;
  EXPECT_EQ(module_.attach(other), first);
  // The module now works with other, which is destroyed when this test ends. Attaching host_ again
  // keeps the module from being left with a host that is gone.
  module_.attach(host_);
}

TEST_F(ImageTest, ModuleDescriptor) {
  const hostsim::module_descriptor_view& d = module_.descriptor();
  EXPECT_EQ(d.lead, (std::array<std::uint8_t, 4>{0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(d.size_a, 0x400u);
  EXPECT_EQ(d.size_b, 0x400u);
  EXPECT_EQ(d.name, "morvanel");
  EXPECT_NE(d.query, nullptr);
  EXPECT_EQ(d.entry_value, 1u);
  EXPECT_EQ(d.tail_value, 0xFu);
  // The build date as yyyymmdd, from the same instant as the version record.
  EXPECT_EQ(std::to_string(d.build_a), utc(version_.build_time, "%Y%m%d"));
}

TEST_F(ImageTest, ReaderDefinition) {
  const auto definitions = module_.reader_definitions();
  ASSERT_EQ(definitions.size(), 1u);
  const hostsim::reader_definition_view& r = definitions[0];
  EXPECT_EQ(r.name, "@EUROX");
  EXPECT_EQ(r.min_width, 1);
  EXPECT_EQ(r.max_width, 32);
  EXPECT_EQ(r.type_code, 6);
  EXPECT_EQ(r.value_2c, 0);
  EXPECT_EQ(r.value_2e, 0);
  EXPECT_EQ(r.max_decimals, 31);
  // The name has six characters, so the check starts at byte 6: from there to 0x25 the bytes must
  // be zero, as must those from 0x32 to the end.
  for (std::size_t i = 6; i < 0x26; ++i) {
    EXPECT_EQ(r.bytes[i], 0) << "byte " << i;
  }
  for (std::size_t i = 0x32; i < 56; ++i) {
    EXPECT_EQ(r.bytes[i], 0) << "byte " << i;
  }
}

TEST_F(ImageTest, VersionRecordCopyWritesExactly208Bytes) {
  const hostsim::dynamic_library library(MORVANEL_MODULE_PATH);
  ASSERT_TRUE(library.valid()) << library.error();
  auto copy = reinterpret_cast<std::int32_t (*)(void*)>(library.symbol("tkvercn1"));
  ASSERT_NE(copy, nullptr);
  // One byte in front, 208 for the record and 48 behind. The outer bytes keep 0xAA unless the copy
  // writes too far, and buffer + 1 is surely misaligned because the array is aligned to 8.
  alignas(8) unsigned char buffer[257];
  std::memset(buffer, 0xAA, sizeof buffer);
  EXPECT_EQ(copy(buffer + 1), 0);  // no alignment needed
  const auto record = module_.version_bytes();
  EXPECT_EQ(std::memcmp(buffer + 1, record.data(), record.size()), 0);
  EXPECT_EQ(buffer[0], 0xAA);
  // The record fills bytes 1 to 208, so the untouched part begins at 209.
  for (std::size_t i = 209; i < sizeof buffer; ++i) {
    EXPECT_EQ(buffer[i], 0xAA) << "byte " << i;
  }
}

TEST_F(ImageTest, VersionRecordFieldsHaveTheirForms) {
  const std::string maintenance = module_.image().maintenance_id;
  const std::int64_t built = version_.build_time;
  EXPECT_GT(built, 0);
  // The first ten characters of the maintenance identifier, d.dd.ddXdX, come without their date,
  // and the build date follows with a four-digit year. The identifier itself ends in the same date
  // with a two-digit year, as the next check shows.
  EXPECT_EQ(text(0), maintenance.substr(0, 10) + utc(built, "%m%d%Y"));
  EXPECT_EQ(maintenance.substr(10), utc(built, "%m%d%y"));
  EXPECT_TRUE(matches(text(1), R"([a-z0-9-]+/[a-z0-9-]+)")) << text(1);
  EXPECT_EQ(text(1).size(), 14u);
  EXPECT_TRUE(matches(text(4), "[a-z]{4}")) << text(4);
  EXPECT_TRUE(matches(text(5), "[A-Za-z0-9]{8}")) << text(5);
  EXPECT_TRUE(matches(text(6), "[a-z]{3}")) << text(6);
  EXPECT_TRUE(matches(text(7), "[A-Za-z0-9/-]{19}")) << text(7);
  // The three named platforms have nine characters each, so with the slash they fill the first
  // ten. On another target the shorter "unknown/" cannot match, and the test fails until that
  // platform is added to kTargetPlatform.
  EXPECT_EQ(text(7).substr(0, 10), std::string(kTargetPlatform) + "/");
  EXPECT_TRUE(matches(text(9), "[a-z]{7}")) << text(9);
  EXPECT_EQ(text(10), "::");
  EXPECT_TRUE(matches(text(13), "[A-Za-z0-9]{14}")) << text(13);
  EXPECT_TRUE(matches(text(15), "[a-z0-9]{5}")) << text(15);
  for (int empty : {2, 8, 11}) {
    // A null would read as "<null>", so these fields must point to texts that are present and
    // empty.
    EXPECT_EQ(text(empty), "") << "field " << empty;
  }
  for (int zero = 17; zero < 26; ++zero) {
    EXPECT_EQ(field(zero).raw, 0u) << "field " << zero;
  }

  // The build texts all tell the same instant.
  char day[3];
  // The day is padded with a blank, not a zero: "05" becomes 5 and then " 5". Two characters and
  // the terminator fill the array.
  std::snprintf(day, sizeof day, "%2d", std::stoi(utc(built, "%d")));
  EXPECT_EQ(module_.image().build_date, utc(built, "%b ") + day + utc(built, " %Y"));
  EXPECT_EQ(text(16), utc(built, "%a %b ") + day + utc(built, " %H:%M:%S UTC %Y"));
}

TEST_F(ImageTest, MarkerFieldsCarryABlankValueArea) {
  // Marker and value area add up to 65 in both fields: 26 + 39 here and 25 + 40 for the image
  // description. A longer marker must be matched by a shorter area.
  EXPECT_EQ(text(12).size(), 65u);
  EXPECT_EQ(version_.hotfix.marker, "ZNQ_VERSION_HOTFIX_NUMBER=");
  EXPECT_EQ(version_.hotfix.value_area, std::string(39, ' '));
  EXPECT_EQ(text(14).size(), 65u);
  EXPECT_EQ(version_.image_description.marker, "VERCON_IMAGE_DESCRIPTION=");
  EXPECT_EQ(version_.image_description.value_area, std::string(40, ' '));
}

TEST_F(ImageTest, UseMarksAreWrittenAtEveryCall) {
  host_.controls().clear_use_marks();
  ASSERT_NE(module_.query(2), nullptr);
  EXPECT_TRUE(host_.controls().table_used(0));
  EXPECT_TRUE(host_.controls().table_used(39));
  // Cleared and queried a second time, to show that the marks are set again at a later call and
  // not just at the first.
  host_.controls().clear_use_marks();
  ASSERT_NE(module_.query(2), nullptr);
  const auto marks = host_.controls().use_marks();
  for (std::size_t table = 0; table < marks.size(); ++table) {
    // No table but 0 and 39 may be marked.
    EXPECT_EQ(marks[table], table == 0 || table == 39 ? 1 : 0) << "table " << table;
  }
  // A field read calls the lookup (table 39) and the numeric reader (table 0).
  const auto entry = module_.find_reader("@EUROX");
  ASSERT_TRUE(entry.has_value());
  // Cleared after find_reader, so that the marks seen below can come only from the field read.
  host_.controls().clear_use_marks();
  hostsim::reader_call_builder call;
  call.set_field("7");
  EXPECT_EQ(call.call(entry->routine), 0u);
  EXPECT_TRUE(host_.controls().table_used(0));
  EXPECT_TRUE(host_.controls().table_used(39));
}

// The queries and the reader they yield, called after mcn_main with a second
// host, reach only that host.
TEST_F(ImageTest, ASecondMcnMainRedirectsEveryLaterServiceCall) {
  hostsim::host second;
  second.controls().set_recording(true);
  // Recording is on for the first host as well; without it, an empty call log there would prove
  // nothing.
  host_.controls().set_recording(true);
  EXPECT_NE(module_.attach(second), nullptr);
  const auto entry = module_.find_reader("@EUROX");
  ASSERT_TRUE(entry.has_value());
  hostsim::reader_call_builder call;
  call.set_field("12,5");
  EXPECT_EQ(call.call(entry->routine), 0u);
  EXPECT_EQ(call.value(), 12.5);
  EXPECT_FALSE(second.controls().call_log().empty());
  EXPECT_FALSE(second.controls().numeric_reads().empty());
  EXPECT_FALSE(second.registry().keys().empty());
  EXPECT_TRUE(host_.controls().call_log().empty());
  EXPECT_TRUE(host_.registry().keys().empty());
  // The marks of host_ are not cleared in this test, so opening the module must have left them
  // clear too.
  EXPECT_FALSE(host_.controls().table_used(0));
  EXPECT_FALSE(host_.controls().table_used(39));
  // The fixture checks only host_ for misuse, so the second host is checked here.
  EXPECT_EQ(second.controls().misuse_count(), 0u);
  // Attached back before second is destroyed at the end of the test, since the module is closed
  // later, with the fixture.
  module_.attach(host_);
}

}  // namespace
