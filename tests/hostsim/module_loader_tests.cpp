// Loading modules: clear errors for what is no module, and the real module's
// lists, reader and version record reached the way the host reaches them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"

namespace hostsim {
namespace {

struct LoadErrorCase {
  const char* what;
  std::string path;
  std::string fragment;  // the message also names the path
};

TEST(ModuleLoaderErrors, NameThePathAndWhatIsWrongWithIt) {
  const LoadErrorCase cases[] = {
      {"missing path", "/nonexistent/dir/morvanel.so", "no such file"},
      {"directory", MORVANEL_SOURCE_DIR, "not a regular file"},
#ifdef _WIN32
      {"no shared object", NOT_A_MODULE_PATH, "the module is not a valid DLL for this system"},
#else
      {"no shared object", NOT_A_MODULE_PATH, "the module is not an ELF file"},
#endif
      {"without the exports", FOREIGN_MODULE_PATH, "does not export mcn_main"},
      {"without the image marker", MARKERLESS_MODULE_PATH,
       "does not begin with ZNQ_Image_Information="},
  };
  for (const LoadErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    host h;
    try {
      loaded_module::open(c.path, h);
      ADD_FAILURE() << "loaded " << c.path;
    } catch (const load_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path), std::string::npos) << message;
      EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
  }
}

// The facts of the module's records are stated by the image tests, what its
// queries and its reader do by the euro tests; these say that the loader
// finds its way through the records and reads what they hold.
class RealModule : public testing::Test {
 protected:
  ~RealModule() override { EXPECT_EQ(h.controls().misuse_count(), 0u); }

  host h;
  loaded_module module = loaded_module::open(MORVANEL_MODULE_PATH, h);
};

TEST_F(RealModule, FindReaderPairsTheNamedDefinitionWithTheRoutineAtItsIndex) {
  const auto definitions = module.reader_definitions();
  const auto routines = module.reader_routines(definitions.size());
  ASSERT_FALSE(definitions.empty());
  ASSERT_EQ(routines.size(), definitions.size());
  const auto entry = module.find_reader(definitions[0].name);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->definition.bytes, definitions[0].bytes);
  EXPECT_EQ(entry->routine, routines[0]);
  EXPECT_NE(entry->routine, nullptr);
  EXPECT_FALSE(module.find_reader("@NOSUCH").has_value());
}

// A list the module could not get from the host allocator is no reader; one
// it could not get because the host's own memory ran out tells nothing of the
// module, and the reading says so.
TEST_F(RealModule, ListsThatCannotBeHadAreNoReadersUnlessTheHostRanOutOfMemory) {
  struct Case {
    const char* what;
    void (*plan)(host_controls&);
    bool out_of_memory;
  };
  const Case cases[] = {
      {"host allocator yields nothing", [](host_controls& c) { c.host_allocator().fail_from(1); },
       false},
      {"host's own memory runs out", [](host_controls& c) { c.fail_own_memory_from(1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plan(h.controls());
    if (c.out_of_memory) {
      EXPECT_THROW(module.reader_definitions(), out_of_memory_error);
      EXPECT_THROW(module.reader_routines(1), out_of_memory_error);
      EXPECT_THROW(module.find_reader("@EUROX"), std::bad_alloc);
    } else {
      EXPECT_TRUE(module.reader_definitions().empty());
      EXPECT_TRUE(module.reader_routines(1).empty());
      EXPECT_FALSE(module.find_reader("@EUROX").has_value());
    }
    h.controls().host_allocator().clear_failure_plan();
    h.controls().clear_own_memory_plan();
  }
  EXPECT_TRUE(module.find_reader("@EUROX").has_value());
}

TEST_F(RealModule, VersionViewReadsTheRecordTkvercn1Copies) {
  const auto bytes = module.version_bytes();
  const version_view v = module.version();
  ASSERT_EQ(v.fields.size(), 26u);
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
