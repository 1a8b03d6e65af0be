// --max-zstd-window's sizes: the powers of two from 1 KiB to 2 GiB, in bytes
// or with K, M or G in either case, and nothing else; the sizes written back
// in the option's form and in messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "input/zstd_window.hpp"

namespace {

// log is the exponent of two of the size in bytes, so 1K is 10; nullopt marks a text that must be
// refused.
struct window_case {
  const char* text;
  std::optional<int> log;
};

// The suffix adds to the exponent: 4096K is 2^12 times 2^10, hence 22. 2^64 does not fit in 64
// bits and must not wrap to a small size, and 0000000001024 is refused although its number is in
// range.
TEST(ZstdWindow, TakesPowersOfTwoFromOneKibToTwoGib) {
  for (const window_case& c : {
           window_case{"128M", 27},
           window_case{"128m", 27},
           window_case{"1K", 10},
           window_case{"1k", 10},
           window_case{"2G", 31},
           window_case{"1g", 30},
           window_case{"1024", 10},
           window_case{"134217728", 27},
           window_case{"2048M", 31},
           window_case{"4096K", 22},
           window_case{"512", std::nullopt},  // below 1 KiB
           window_case{"4G", std::nullopt},   // above 2 GiB
           window_case{"100M", std::nullopt},
           window_case{"0", std::nullopt},
           window_case{"0K", std::nullopt},
           window_case{"", std::nullopt},
           window_case{"M", std::nullopt},
           window_case{"1,5M", std::nullopt},
           window_case{"-1M", std::nullopt},
           window_case{"1KB", std::nullopt},
           window_case{"1MiB", std::nullopt},
           window_case{" 1M", std::nullopt},
           window_case{"1T", std::nullopt},
           window_case{"18446744073709551616", std::nullopt},  // 2^64
           window_case{"0000000001024", std::nullopt},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eurox::parse_zstd_window(c.text), c.log);
  }
}

TEST(ZstdWindow, IsWrittenBackAsTheOptionTakesIt) {
  // Each exponent in the range has to survive the way to text and back, so a change to the writer
  // or the parser alone shows up here.
  for (int log = eurox::kLeastZstdWindowLog; log <= eurox::kMostZstdWindowLog; ++log) {
    const std::string text = eurox::zstd_window_option_text(log);
    SCOPED_TRACE(text);
    EXPECT_EQ(eurox::parse_zstd_window(text), log);
  }
  EXPECT_EQ(eurox::zstd_window_option_text(eurox::kDefaultZstdWindowLog), "128M");
  EXPECT_EQ(eurox::zstd_window_option_text(31), "2G");
  EXPECT_EQ(eurox::zstd_window_option_text(10), "1K");
}

// A size is given in a larger unit only when it is a whole number of them: 2048 is 2 KiB, but 1152
// is 1.125 KiB and stays in bytes. Sizes need not be powers of two, as 160 MiB shows.
TEST(ZstdWindow, SizesInMessagesAreExact) {
  EXPECT_EQ(eurox::window_size_text(std::uint64_t{1} << 27), "128 MiB");
  EXPECT_EQ(eurox::window_size_text(std::uint64_t{160} << 20), "160 MiB");
  // The 64-bit type is needed, as 3 * 2^30 is more than a 32-bit int holds.
  EXPECT_EQ(eurox::window_size_text(std::uint64_t{3} << 30), "3 GiB");
  EXPECT_EQ(eurox::window_size_text(1152), "1152 bytes");
  EXPECT_EQ(eurox::window_size_text(2048), "2 KiB");
  EXPECT_EQ(eurox::window_size_text(2000), "2000 bytes");
}

}  // namespace
