// A simulated host with the built morvanel.so loaded into it, as a host would.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"

namespace morvanel_test {

inline constexpr std::uint64_t kMissingBits = 0xFFFFD10000000000u;

inline std::uint64_t bits_of(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// The reader takes "€1.234,56" in WINDOWS-1252 (euro sign 0x80) as 1234.56.
inline void expect_reads_a_euro_field(hostsim::reader_routine routine) {
  ASSERT_NE(routine, nullptr);
  hostsim::reader_call_builder call;
  call.set_field(
      "\x80"
      "1.234,56");
  EXPECT_EQ(call.call(routine), 0u);
  EXPECT_EQ(call.value(), 1234.56);
}

class LoadedModuleTest : public ::testing::Test {
 protected:
  explicit LoadedModuleTest(std::int32_t encoding = hostsim::encoding_id::utf_8)
      : host_(encoding), module_(hostsim::loaded_module::open(MORVANEL_MODULE_PATH, host_)) {}
  ~LoadedModuleTest() override { EXPECT_EQ(host_.controls().misuse_count(), 0u); }

  // The routine as the host obtains it: both queries, the name matched.
  hostsim::reader_routine eurox() {
    auto entry = module_.find_reader("@EUROX");
    EXPECT_TRUE(entry.has_value());
    return entry ? entry->routine : nullptr;
  }

  std::vector<std::string> handed_texts() const {
    std::vector<std::string> texts;
    for (const auto& read : host_.controls().numeric_reads()) {
      texts.push_back(read.text);
    }
    return texts;
  }

  hostsim::host host_;
  hostsim::loaded_module module_;
};

}  // namespace morvanel_test
