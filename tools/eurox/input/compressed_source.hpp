// Compressed input read as the text it holds: gzip and zstd, known by their
// first bytes (1F 8B; 28 B5 2F FD, or a skippable frame's 50 to 5F, 2A 4D 18)
// whatever the file is called, and decompressed as a stream on a thread of
// its own, which runs ahead of the reader by a few blocks. Memory stays those
// blocks and one of compressed bytes, whatever the input's size, with zlib's
// window of 32 KiB or the window of the zstd frame being read (bounded by
// decompression_limits). Where no thread can be started (a limit on the
// user's processes, no memory for its stack), each block is decompressed on
// the reading thread when it is wanted, with the same bytes and failures.
// The decoder is given the same pieces however the input arrives, so what it
// gives, and where it finds a fault, depend on the stream alone; the reader
// gets whole blocks (through a slow pipe, the text comes block by block
// rather than line by line).
//
// Every gzip member and zstd frame of the input is read, one after the
// other, as `cat a.gz b.gz` gives them. Whatever cannot be decompressed (a
// damaged stream, one that ends inside a member or frame, bytes after the
// last one that begin no other) stops the input there: every byte
// decompressed before it is handed out, then read() throws an input_error
// that names the input and the compressed byte offset (of the first byte
// that begins no member or frame, or of the frame whose header cannot be
// used). gzip checks what it
// gave at the end of each member, zstd at the end of each frame that carries
// a checksum: bytes damaged inside one may be found out only there.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "input/byte_source.hpp"
#include "input/input_waiter.hpp"
#include "input/read_ahead_bytes.hpp"
#include "input/zstd_window.hpp"

namespace eurox {

enum class compression { none, gzip, zstd };

// "gzip", "zstd"; empty for none.
std::string_view compression_name(compression kind) noexcept;

// The compression whose magic bytes `start` opens with.
compression detect_compression(std::string_view start) noexcept;

// Whether more bytes after `start` could make it open with magic bytes:
// false as soon as the answer is known.
bool may_grow_into_magic(std::string_view start) noexcept;

// Reads ahead in `file` until its first bytes tell whether it is compressed,
// and how. Throws std::system_error when reading fails.
compression look_for_compression(fd_source& file);

// What a compressed input may ask of memory.
struct decompression_limits {
  // The largest window a zstd frame may need, 1 << this many bytes: a frame
  // that needs more is refused, with the option that allows it.
  int zstd_window_log = kDefaultZstdWindowLog;
};

class stream_decoder;

class decompressing_source final : public byte_source {
 public:
  struct sizes {
    std::size_t compressed_read = 128 * 1024;  // asked of the file at a time
    std::size_t block = 256 * 1024;            // decompressed bytes handed over at a time
    std::size_t blocks = 4;                    // blocks decompressed ahead at most
  };

  // Starts the thread that decompresses ahead; std::thread's own start
  // unless a test makes it fail as the system can (std::system_error,
  // std::bad_alloc).
  using thread_start = std::thread (*)(std::function<void()> body);
  static std::thread start_own_thread(std::function<void()> body);

  // Decompresses `kind` from `from`, which must outlive this object and is
  // read by its thread alone from now on; `label` names the input in
  // messages.
  decompressing_source(fd_source& from, compression kind, std::string_view label,
                       decompression_limits limits = {});
  decompressing_source(fd_source& from, compression kind, std::string_view label,
                       decompression_limits limits, sizes given,
                       thread_start start = start_own_thread);
  // Stops the thread, also while it waits for input.
  ~decompressing_source() override;
  decompressing_source(const decompressing_source&) = delete;
  decompressing_source& operator=(const decompressing_source&) = delete;

  std::size_t read(char* into, std::size_t capacity) override;

  // As fd_source's: waits for the next decompressed block and keeps it to be
  // looked at; false at the end, or when what comes next is a failure (which
  // read() throws once what came before it is out).
  bool read_ahead();
  std::string_view ahead() const noexcept { return ahead_.rest(); }

  // False when the next read() may have to wait for input from outside.
  bool ready() const;

  // About how many compressed bytes `decompressed` bytes of read() stand
  // for, from the counts of the blocks handed out so far.
  std::uint64_t compressed_bytes_for(std::uint64_t decompressed) const noexcept;

  // False when no thread could be started, and read() decompresses.
  bool on_own_thread() const noexcept { return threaded_; }

 private:
  struct block {
    std::vector<char> bytes;
    std::size_t size = 0;
    std::uint64_t compressed_end = 0;  // compressed bytes consumed once this block was full
    std::uint64_t decompressed_end = 0;
  };

  void start_thread(thread_start how);

  // The thread, or the reading side when there is none.
  bool fill(block& out);
  bool refill();
  [[noreturn]] void fail(std::string what);

  // The thread.
  void decompress();
  void decompress_all();
  block* take_free();
  void hand_over(block*& filled);
  void wait_for_input();

  // The reading side.
  block* take_filled();
  block* decompress_here();
  void release(block* done);

  fd_source& from_;
  compression kind_;
  std::string label_;
  sizes sizes_;
  std::unique_ptr<stream_decoder> decoder_;
  // Set before the thread starts, unset when it cannot: read by both sides.
  bool threaded_ = false;

  // Shared between the two sides, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable filled_cv_;
  std::condition_variable free_cv_;
  std::vector<block> pool_;
  std::deque<block*> filled_;
  std::vector<block*> free_;
  bool finished_ = false;       // no block comes after filled_
  std::exception_ptr failure_;  // why, when it was no clean end
  bool stopping_ = false;
  std::unique_ptr<input_waiter> waiter_;  // ends the thread's wait for input

  // The thread's own (the reading side's when there is none).
  std::vector<char> in_;
  std::size_t in_from_ = 0;
  std::size_t in_end_ = 0;
  bool input_ended_ = false;
  std::uint64_t consumed_ = 0;
  std::uint64_t produced_ = 0;
  std::uint64_t unit_start_ = 0;  // where the member or frame being decoded begins

  // The reading side's own.
  block* current_ = nullptr;
  std::size_t current_from_ = 0;
  read_ahead_bytes ahead_;
  std::uint64_t compressed_taken_ = 0;
  std::uint64_t decompressed_taken_ = 0;

  std::thread thread_;
};

}  // namespace eurox
