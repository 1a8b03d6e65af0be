// The two services a module calls while fields are read on several threads.
// Meant for the thread-sanitizer build as much as for the plain one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/reader_call.hpp"

namespace hostsim {
namespace {

TEST(Concurrency, NumericReadsAndLookupsFromSeveralThreads) {
  host h;
  void* registry = h.registry().handle();
  void* item = h.registry().create_item("__FMT_TAVELNOR", 32);
  ASSERT_NE(item, nullptr);
  // Where a module finds the use marks it writes before every service call.
  unsigned char* marks = nullptr;
  std::memcpy(&marks, static_cast<const unsigned char*>(h.context()) + 0x008, sizeof marks);

  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string text = std::to_string(t) + "." + std::to_string(t + 1);
      const double expected = std::stod(text);
      reader_call_builder call;
      for (int i = 0; i < kRounds; ++i) {
        std::atomic_ref<unsigned char>(marks[39]).store(1, std::memory_order_relaxed);
        std::uint32_t id = 0;
        void* directory = nullptr;
        if (h.services().registry_lookup(registry, 0, "__FMT_TAVELNOR", 14, &id, &directory) != 0 ||
            directory == nullptr) {
          ++wrong;
        }
        std::atomic_ref<unsigned char>(marks[0]).store(1, std::memory_order_relaxed);
        call.set_field(text);
        if (call.call(h.services().standard_numeric_read) != 0 || call.value() != expected) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(h.controls().table_used(0));
  EXPECT_TRUE(h.controls().table_used(39));
  EXPECT_EQ(h.controls().misuse_count(), 0u);
}

}  // namespace
}  // namespace hostsim
