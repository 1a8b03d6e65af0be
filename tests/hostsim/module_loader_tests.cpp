// Loading modules: clear errors for what is no module, and the real module's
// records, lists and version record read the way the host reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"

namespace hostsim {
namespace {

void expect_load_error(const std::string& path, const std::string& fragment) {
  host h;
  try {
    loaded_module::open(path, h);
    ADD_FAILURE() << "loaded " << path;
  } catch (const load_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(fragment), std::string::npos) << message;
  }
}

TEST(ModuleLoaderErrors, MissingPath) {
  expect_load_error("/nonexistent/dir/morvanel.so", "no such file");
}

TEST(ModuleLoaderErrors, Directory) {
  expect_load_error(MORVANEL_SOURCE_DIR, "not a regular file");
}

TEST(ModuleLoaderErrors, FileThatIsNoSharedObject) {
  expect_load_error(NOT_A_MODULE_PATH, "cannot be loaded as a shared object");
}

TEST(ModuleLoaderErrors, SharedObjectWithoutTheExports) {
  expect_load_error(FOREIGN_MODULE_PATH, "does not export mcn_main");
}

TEST(ModuleLoaderErrors, ExportsWithoutTheImageMarker) {
  expect_load_error(MARKERLESS_MODULE_PATH, "does not begin with ZNQ_Image_Information=");
}

class RealModule : public testing::Test {
 protected:
  host h;
  loaded_module module = loaded_module::open(MORVANEL_MODULE_PATH, h);
};

TEST_F(RealModule, ImageInformation) {
  const image_info_view& image = module.image();
  EXPECT_EQ(image.marker, "ZNQ_Image_Information=");
  EXPECT_EQ(image.signature, 0xB0BDEBEDu);
  EXPECT_EQ(image.layout_value, 8u);
  EXPECT_TRUE(std::regex_match(image.release, std::regex(R"(\d\.\d\d)"))) << image.release;
  EXPECT_EQ(image.maintenance_id.size(), 16u);
  EXPECT_EQ(image.maintenance_id.substr(0, 4), image.release);
  EXPECT_TRUE(std::regex_match(image.build_date, std::regex(R"([A-Z][a-z]{2} [ 1-3]\d \d{4})")))
      << image.build_date;
  EXPECT_FALSE(image.copyright.empty());
  EXPECT_EQ(image.level, "001");
}

TEST_F(RealModule, ModuleDescriptor) {
  const module_descriptor_view& d = module.descriptor();
  EXPECT_EQ(d.lead, (std::array<std::uint8_t, 4>{0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(d.size_a, 0x400u);
  EXPECT_EQ(d.size_b, 0x400u);
  EXPECT_EQ(d.name, "morvanel");
  EXPECT_NE(d.query, nullptr);
  EXPECT_EQ(d.entry_value, 1u);
  EXPECT_EQ(d.tail_value, 0xFu);
}

TEST_F(RealModule, OtherQueryKindsYieldNull) {
  EXPECT_EQ(module.query(0), nullptr);
  EXPECT_EQ(module.query(3), nullptr);
  EXPECT_EQ(module.query(-1), nullptr);
  EXPECT_EQ(h.controls().misuse_count(), 0u);
}

// The module may yield no lists yet; when it yields them, they name @EUROX.
TEST_F(RealModule, ReaderDefinitionsWhenThereAreAny) {
  const auto definitions = module.reader_definitions();
  for (const reader_definition_view& d : definitions) {
    if (d.name == "@EUROX") {
      EXPECT_EQ(d.min_width, 1);
      EXPECT_EQ(d.max_width, 32);
      EXPECT_EQ(d.type_code, 6);
      EXPECT_EQ(d.max_decimals, 31);
    }
  }
  const auto entry = module.find_reader("@EUROX");
  if (!definitions.empty()) {
    EXPECT_TRUE(entry.has_value());
  }
  EXPECT_FALSE(module.find_reader("@NOSUCH").has_value());
  EXPECT_EQ(h.controls().misuse_count(), 0u);
}

TEST_F(RealModule, ListsThatCannotBeAllocatedAreNoReaders) {
  h.host_allocator().fail_from(1);
  EXPECT_TRUE(module.reader_definitions().empty());
  EXPECT_FALSE(module.find_reader("@EUROX").has_value());
  EXPECT_EQ(h.controls().misuse_count(), 0u);
}

TEST_F(RealModule, EuroxReadsAFieldWhenOffered) {
  const auto entry = module.find_reader("@EUROX");
  if (!entry) {
    GTEST_SKIP() << "the module offers no @EUROX reader yet";
  }
  const std::string field =
      "\x80"
      "1.234,56";  // euro sign of WINDOWS-1252
  reader_call_builder call;
  call.set_field(field);
  EXPECT_EQ(call.call(entry->routine), 0u) << status_text(call.call(entry->routine));
  EXPECT_EQ(call.value(), 1234.56);
  EXPECT_EQ(call.result_info(), 8);
  EXPECT_TRUE(h.controls().table_used(0));
  EXPECT_TRUE(h.controls().table_used(39));
  EXPECT_EQ(h.controls().misuse_count(), 0u);
}

TEST_F(RealModule, AfterAttachEveryServiceCallReachesTheSecondHost) {
  host second;
  EXPECT_NE(module.attach(second), nullptr);
  h.controls().set_recording(true);
  second.controls().set_recording(true);
  const auto entry = module.find_reader("@EUROX");
  if (entry) {
    reader_call_builder call;
    call.set_field("12,5");
    EXPECT_EQ(call.call(entry->routine), 0u);
    EXPECT_EQ(call.value(), 12.5);
    EXPECT_FALSE(second.controls().numeric_reads().empty());
  }
  EXPECT_TRUE(h.controls().call_log().empty());
  EXPECT_FALSE(h.controls().table_used(0));
  EXPECT_FALSE(h.controls().table_used(39));
  EXPECT_EQ(second.controls().misuse_count(), 0u);
}

TEST_F(RealModule, VersionRecord) {
  const auto bytes = module.version_bytes();
  const version_view v = module.version();
  ASSERT_EQ(v.fields.size(), 26u);
  EXPECT_GT(v.build_time, 0);
  EXPECT_FALSE(v.fields[3].is_text);
  EXPECT_EQ(v.fields[0].text.value_or("").size(), 18u);
  EXPECT_EQ(v.fields[0].text.value_or("").substr(0, 10),
            module.image().maintenance_id.substr(0, 10));
  EXPECT_EQ(v.fields[2].text, "");
  EXPECT_EQ(v.fields[10].text, "::");
  EXPECT_EQ(v.fields[16].text.value_or("").size(), 28u);
  for (int i = 17; i < 26; ++i) {
    EXPECT_EQ(v.fields[i].raw, 0u) << i;
    EXPECT_FALSE(v.fields[i].text.has_value()) << i;
  }
  EXPECT_EQ(v.hotfix.marker, "ZNQ_VERSION_HOTFIX_NUMBER=");
  EXPECT_EQ(v.hotfix.value_area, std::string(39, ' '));
  EXPECT_EQ(v.image_description.marker, "VERCON_IMAGE_DESCRIPTION=");
  EXPECT_EQ(v.image_description.value_area, std::string(40, ' '));
  for (int i = 0; i < 26; ++i) {
    std::uint64_t raw;
    std::memcpy(&raw, bytes.data() + 8 * i, sizeof raw);
    EXPECT_EQ(v.fields[i].raw, raw) << i;
  }
}

TEST(MarkerField, SplitsAtTheFirstEquals) {
  const marker_field f = split_marker_field("A=B=C ");
  EXPECT_EQ(f.marker, "A=");
  EXPECT_EQ(f.value_area, "B=C ");
  const marker_field none = split_marker_field("NOEQUALS");
  EXPECT_EQ(none.marker, "NOEQUALS");
  EXPECT_EQ(none.value_area, "");
}

}  // namespace
}  // namespace hostsim
