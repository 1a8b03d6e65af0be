// The decompressing source on its own: which first bytes make an input
// compressed; the same bytes, and the same failure after the same bytes,
// whatever the block sizes, however the input arrives and whether a thread
// of its own could be started; the compressed bytes counted for the progress
// display; a thread that stops when the reader goes, also while it waits for
// input or for room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "byte_descriptors.hpp"
#include "common/tool_error.hpp"
#include "compressed_text.hpp"
#include "input/compressed_source.hpp"
#include "input/text_source.hpp"
#include "param_name.hpp"

namespace {

using namespace std::string_literals;
using eurox::compression;
using eurox_test::in_gzip;
using eurox_test::in_zstd;

struct magic_case {
  const char* name;
  std::string start;
  compression found;
  bool may_grow;
};

class Magic : public ::testing::TestWithParam<magic_case> {};

TEST_P(Magic, TellsTheCompression) {
  EXPECT_EQ(eurox::detect_compression(GetParam().start), GetParam().found);
  EXPECT_EQ(eurox::may_grow_into_magic(GetParam().start), GetParam().may_grow);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, Magic,
    ::testing::Values(magic_case{"Nothing", "", compression::none, true},
                      magic_case{"HalfGzip", "\x1F", compression::none, true},
                      magic_case{"Gzip", "\x1F\x8B", compression::gzip, false},
                      magic_case{"GzipAndMore", "\x1F\x8B\x08\x00", compression::gzip, false},
                      magic_case{"ThreeQuartersZstd", "\x28\xB5\x2F", compression::none, true},
                      magic_case{"Zstd", "\x28\xB5\x2F\xFD\x04", compression::zstd, false},
                      magic_case{"SkippableFrame", "\x5E\x2A\x4D\x18", compression::zstd, false},
                      magic_case{"NoSkippableFrame", "\x60\x2A\x4D\x18", compression::none, false},
                      magic_case{"Text", "1,5\n", compression::none, false},
                      magic_case{"TextLikeAZstdStart", "(1,5)\n", compression::none, false},
                      magic_case{"NulFirst", "\0\x8B"s, compression::none, false}),
    test_names::param_name);

// A pipe that a thread of its own writes `bytes` into in pieces of `piece`
// bytes, then closes.
class piped_input {
 public:
  piped_input(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)) {
    EXPECT_EQ(byte_descriptors::open_pipe(fds_), 0);
    writer_ = std::thread([this, piece] {
      for (std::size_t at = 0; at < bytes_.size(); at += piece) {
        const std::size_t n = std::min(piece, bytes_.size() - at);
        EXPECT_EQ(::write(fds_[1], bytes_.data() + at, n), static_cast<ssize_t>(n));
      }
      ::close(fds_[1]);
    });
  }
  ~piped_input() {
    writer_.join();
    ::close(fds_[0]);
  }
  piped_input(const piped_input&) = delete;
  piped_input& operator=(const piped_input&) = delete;

  int fd() const noexcept { return fds_[0]; }

 private:
  std::string bytes_;
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

struct read_back {
  std::string bytes;
  std::optional<std::string> failure;
  std::uint64_t compressed = 0;  // what the bytes read stand for, as the progress counts them
};

// Everything the source gives, in reads of at most `capacity` bytes.
read_back read_all(eurox::byte_source& source, std::size_t capacity) {
  read_back got;
  std::string buffer(capacity, '\0');
  try {
    while (const std::size_t n = source.read(buffer.data(), buffer.size())) {
      got.bytes.append(buffer, 0, n);
    }
  } catch (const eurox::input_error& error) {
    got.failure = error.what();
  }
  return got;
}

// The decompressing thread as the system may fail to start it: out of
// threads for the user (EAGAIN), or out of memory for one.
std::thread no_thread_left(std::function<void()>) {
  throw std::system_error(EAGAIN, std::generic_category());
}
std::thread no_memory_for_a_thread(std::function<void()>) {
  throw std::bad_alloc();
}

struct start_case {
  const char* name;
  eurox::decompressing_source::thread_start start;
  bool threaded;
};
const start_case kStarts[] = {
    {"OwnThread", eurox::decompressing_source::start_own_thread, true},
    {"NoThreadLeft", no_thread_left, false},
    {"NoMemoryForAThread", no_memory_for_a_thread, false},
};

read_back decompressed(const std::string& stream, eurox::decompressing_source::sizes sizes,
                       std::size_t piece, std::size_t capacity,
                       const start_case& how = kStarts[0]) {
  piped_input input(stream, piece);
  eurox::fd_source file(input.fd());
  const compression kind = eurox::look_for_compression(file);
  EXPECT_NE(kind, compression::none);
  eurox::decompressing_source source(file, kind, "in", {}, sizes, how.start);
  EXPECT_EQ(source.on_own_thread(), how.threaded);
  read_back got = read_all(source, capacity);
  got.compressed = source.compressed_bytes_for(got.bytes.size());
  return got;
}

// Lines of numbers, some 5,600 bytes: many blocks of the sizes below.
std::string numbered_text() {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += std::to_string(i * 7919 % 10007) + (i % 5 == 0 ? ",25\r\n" : "\n");
  }
  return text;
}

struct sizes_case {
  const char* name;
  eurox::decompressing_source::sizes sizes;
  std::size_t piece;     // bytes written into the pipe at a time
  std::size_t capacity;  // bytes asked for at a time
};

class BlockSizes : public ::testing::TestWithParam<sizes_case> {};

// With or without a thread of its own: the reading side then decompresses
// each block when it is wanted.
TEST_P(BlockSizes, GiveTheTextAndFailAfterTheSameBytes) {
  const std::string text = numbered_text();
  const std::string gzip = in_gzip(text.substr(0, 2000)) + in_gzip(text.substr(2000), 9);
  const std::string zstd = in_zstd(text.substr(0, 2501)) + in_zstd(text.substr(2501), 1);
  const sizes_case& c = GetParam();
  for (const std::string& stream : {gzip, zstd}) {
    SCOPED_TRACE(stream.substr(0, 2) == "\x1F\x8B" ? "gzip" : "zstd");
    for (const start_case& how : kStarts) {
      SCOPED_TRACE(how.name);
      const read_back whole = decompressed(stream, c.sizes, c.piece, c.capacity, how);
      EXPECT_FALSE(whole.failure) << *whole.failure;
      EXPECT_TRUE(whole.bytes == text) << whole.bytes.size() << " bytes, not " << text.size();
      EXPECT_EQ(whole.compressed, stream.size());
    }
    // Cut inside the second member or frame, or followed by a byte that
    // begins no other: the bytes before the fault, all of them (as the
    // default sizes give them), then the failure.
    for (const std::string& damaged : {stream.substr(0, stream.size() - 30), stream + "\n"}) {
      const read_back expected = decompressed(damaged, {}, damaged.size(), 1 << 20);
      ASSERT_TRUE(expected.failure);
      EXPECT_GE(expected.bytes.size(), 2000u);
      EXPECT_TRUE(text.starts_with(expected.bytes));
      for (const start_case& how : kStarts) {
        SCOPED_TRACE(how.name);
        const read_back got = decompressed(damaged, c.sizes, c.piece, c.capacity, how);
        EXPECT_EQ(got.failure, expected.failure);
        EXPECT_TRUE(got.bytes == expected.bytes)
            << got.bytes.size() << " bytes, not " << expected.bytes.size();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BlockSizes,
    ::testing::Values(sizes_case{"Default", {}, 4096, 65536},
                      sizes_case{"CompressedByteByByte", {1, 3, 1}, 1, 1},
                      sizes_case{"SmallOddBlocks", {7, 13, 2}, 333, 5},
                      sizes_case{"LargeReadsSmallBlocks", {1 << 16, 3, 3}, 1 << 16, 100},
                      sizes_case{"OneBlockAhead", {100, 4096, 1}, 17, 9000}),
    test_names::param_name);

// An input in memory that is a regular file, so that its size is known.
class memory_file {
 public:
  explicit memory_file(const std::string& bytes) : fd_(byte_descriptors::open_file_in_memory()) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::lseek(fd_, 0, SEEK_SET), 0);
  }
  ~memory_file() { ::close(fd_); }
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;

  int fd() const noexcept { return fd_; }

 private:
  int fd_;
};

// The progress display counts the compressed bytes, against the file's size.
TEST(CompressedProgress, CountsTheCompressedBytes) {
  const std::string text = numbered_text() + numbered_text() + numbered_text();
  for (const std::string& stream : {in_gzip(text), in_zstd(text)}) {
    memory_file file(stream);
    eurox::text_source source(file.fd(), eurox::utf16_naming::none, "UTF-8", "in");
    const std::string got = read_all(source.bytes(), 1000).bytes;
    ASSERT_EQ(got, text);
    EXPECT_EQ(source.input_bytes_for(got.size()), stream.size());
    EXPECT_NEAR(static_cast<double>(source.input_bytes_for(got.size() / 2)),
                static_cast<double>(stream.size()) / 2, 1.0);
  }
}

// Compressed UTF-16: the text's UTF-8 bytes stand for UTF-16 ones, which
// stand for compressed ones.
TEST(CompressedProgress, CountsCompressedUtf16) {
  std::string utf16 = "\xFF\xFE"s;
  for (char c : numbered_text()) {
    utf16 += c;
    utf16 += '\0';
  }
  const std::string stream = in_gzip(utf16);
  memory_file file(stream);
  eurox::text_source source(file.fd(), eurox::utf16_naming::none, "UTF-8", "in");
  ASSERT_TRUE(source.utf16());
  const std::string got = read_all(source.bytes(), 1000).bytes;
  EXPECT_EQ(got, numbered_text());
  EXPECT_EQ(source.mark(), "\xEF\xBB\xBF");
  EXPECT_EQ(source.input_bytes_for(got.size()), stream.size());
}

// The thread stops when the source goes: while it waits for input that does
// not come (the writer keeps the pipe open), and while it waits for room
// that the reader does not make.
TEST(CompressedStop, WhileWaitingForInputOrRoom) {
  int fds[2];
  ASSERT_EQ(byte_descriptors::open_pipe(fds), 0);
  const std::string start = in_gzip(numbered_text()).substr(0, 100);
  ASSERT_EQ(::write(fds[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
  {
    eurox::fd_source file(fds[0]);
    ASSERT_EQ(eurox::look_for_compression(file), compression::gzip);
    const eurox::decompressing_source source(file, compression::gzip, "in", {}, {64, 1 << 16, 2});
    // The thread reads the 100 bytes and waits for more, which never come.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fds[0]);
  ::close(fds[1]);

  memory_file file(in_zstd(numbered_text()));
  eurox::fd_source from(file.fd());
  ASSERT_EQ(eurox::look_for_compression(from), compression::zstd);
  eurox::decompressing_source source(from, compression::zstd, "in", {}, {16, 16, 2});
  EXPECT_TRUE(source.read_ahead());
  EXPECT_EQ(source.ahead().size(), 16u);
}

}  // namespace
