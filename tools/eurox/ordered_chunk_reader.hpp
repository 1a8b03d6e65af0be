// Reads chunks of whole lines on worker threads and gives the results back in
// the order the chunks came in, so that a large input is read in parallel and
// its output and messages come out exactly as one thread would write them.
//
// One thread (the caller) submits chunks and takes results; the workers only
// read. At most window() chunks are in flight, so memory stays bounded by the
// window times the chunk size. Each worker owns a field_reader of its own, a
// twin of the one given; nothing the workers write is shared. Workers start
// as chunks wait for them, up to the number of jobs, so a small input costs
// one thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "field_reader.hpp"
#include "read_chunk.hpp"

namespace eurox {

// What one chunk gave: its output lines, its messages in line order, and its counts.
struct chunk_result {
  std::string out;
  std::string messages;
  chunk_totals totals;
  std::uint64_t input_bytes = 0;
};

class ordered_chunk_reader {
 public:
  // `jobs` from 1: the most worker threads. Starts the first worker; throws
  // std::system_error when it cannot be started.
  ordered_chunk_reader(const field_reader& prototype, unsigned jobs);
  // Stops the workers; chunks still in flight are dropped unread.
  ~ordered_chunk_reader();
  ordered_chunk_reader(const ordered_chunk_reader&) = delete;
  ordered_chunk_reader& operator=(const ordered_chunk_reader&) = delete;

  std::size_t window() const noexcept { return slots_.size(); }
  bool full() const noexcept { return submitted_ - emitted_ == slots_.size(); }
  bool empty() const noexcept { return submitted_ == emitted_; }

  // Copies the chunk in and queues it. Only when not full().
  void submit(const line_chunk& chunk);

  // Whether the oldest chunk in flight has been read; false when none is.
  bool oldest_ready();
  // Waits for the oldest chunk in flight (there must be one) and hands out its
  // result, which stays valid until release_oldest(). Rethrows what reading
  // it threw (running out of memory); the object can then only be destroyed.
  chunk_result& wait_oldest();
  // Frees the oldest chunk's place for another chunk.
  void release_oldest();

 private:
  enum class slot_state { free, queued, reading, done };

  struct slot {
    std::string bytes;
    std::string source;
    std::uint64_t first_line = 0;
    chunk_result result;
    std::exception_ptr failure;
    slot_state state = slot_state::free;
  };

  slot& slot_of(std::uint64_t sequence) noexcept { return slots_[sequence % slots_.size()]; }
  void start_worker();
  void work(field_reader reader);

  const field_reader& prototype_;
  const unsigned jobs_;
  std::vector<slot> slots_;
  std::vector<std::thread> workers_;

  std::mutex mutex_;
  std::condition_variable work_queued_;  // workers wait here
  std::condition_variable chunk_read_;   // the caller waits here
  bool stopping_ = false;
  unsigned idle_workers_ = 0;
  // Chunk sequence numbers: the oldest in flight, the next a worker takes, the
  // next submitted. emitted_ and submitted_ change only on the caller's thread.
  std::uint64_t emitted_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t submitted_ = 0;
};

}  // namespace eurox
