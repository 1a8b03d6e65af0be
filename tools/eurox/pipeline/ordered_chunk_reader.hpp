// Reads chunks of an input and gives the results back in the order the
// chunks came in, so that a large input is read in parallel and its output
// and messages come out exactly as one thread would write them.
//
// With one job there are no worker threads: a chunk is read on the caller's
// thread as it is submitted, and the rest is the same. Otherwise one thread
// (the caller) submits chunks and takes results; the workers only read. At
// most window() chunks are in flight, so memory stays bounded by the window
// times the chunk size. Each worker thread makes its own chunk_reader with
// the factory, on its own thread, and nothing the workers write is shared.
// Workers start as chunks wait for them, up to the number of jobs: the first
// when a second chunk waits, so an input of one chunk is read here with no
// worker, and no host loaded for one. The caller that waits for the oldest
// chunk while it still waits unread (the workers are loading their hosts,
// or all busy) reads it itself. How a chunk is read is the chunk_reader's
// business; the scheduler knows chunks and results only.
//
// Threads that cannot be had are done without: when a worker cannot be
// started, the ones running read every chunk, and that is said once; when
// none can be started at all, chunks are read on the caller's thread as with
// one job. A worker that runs out of memory (or cannot make its reader)
// reads no more and no other is started: the chunk it was reading is given
// back, to the workers still reading, or, when none is left, to the caller,
// which then reads every chunk itself. The output is the same either way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pipeline/chunk.hpp"
#include "pipeline/deferred_notes.hpp"

namespace eurox {

class ordered_chunk_reader {
 public:
  // `jobs` from 1: the most worker threads (1: none; `here` reads every
  // chunk on the caller's thread, and also does when no worker thread can
  // be started). `here` must outlive the reader.
  // The note of a thread that cannot be started goes to `notes`, which must
  // outlive the reader too.
  ordered_chunk_reader(unsigned jobs, chunk_reader& here, chunk_reader_factory make_reader,
                       deferred_notes& notes);
  // Stops the workers; chunks still in flight are dropped unread.
  ~ordered_chunk_reader();
  ordered_chunk_reader(const ordered_chunk_reader&) = delete;
  ordered_chunk_reader& operator=(const ordered_chunk_reader&) = delete;

  std::size_t window() const noexcept { return slots_.size(); }
  bool full() const noexcept { return submitted_ - emitted_ == slots_.size(); }
  bool empty() const noexcept { return submitted_ == emitted_; }

  // About `chunks` chunks are coming: the workers they will keep busy start
  // now, rather than one per chunk as the chunks wait, each starting the
  // next before it loads its host, so that loading the hosts overlaps the
  // reading of the first chunks. With `block_bytes`, the size of the buffers
  // the chunks are read into, those workers also make the buffers the first
  // chunks are read into (see make_blocks).
  void expect(std::uint64_t chunks, std::size_t block_bytes = 0);

  // Queues the chunk (copied in when workers read it). Only when not full().
  void submit(const input_chunk& chunk);
  // Queues the chunk, whose bytes lie in `buffer`, by taking the buffer: no
  // byte is copied. `buffer` gets a buffer of an earlier chunk back, to be
  // read into again, or one a worker made for it. Only when not full().
  void submit(const input_chunk& chunk, std::vector<char>& buffer);

  // Whether the oldest chunk in flight has been read, or is for this thread
  // to read now that no worker reads; false when none is in flight.
  bool oldest_ready();
  // Waits for the oldest chunk in flight (there must be one), reading it and
  // those before it here when no worker reads any more, and hands out its
  // result, valid until release_oldest().
  chunk_result& wait_oldest();
  // Frees the oldest chunk's place for another chunk.
  void release_oldest();

  // The process ends soon after this reader does: the workers' readers (a
  // host and a module copy each) are then left for the exit to take down,
  // rather than unloaded one after another, one at a time under the
  // dynamic loader's lock.
  void leave_readers_to_exit() noexcept { leave_to_exit_ = true; }

 private:
  enum class slot_state { free, queued, reading, done };

  struct slot {
    std::vector<char> buffer;
    std::string_view bytes;  // in buffer
    std::string source;
    std::uint64_t first_line = 0;
    std::optional<csv_columns> csv;  // a copy: the chunk may outlive the caller's
    const hostsim::encoding* encoding = nullptr;
    chunk_result result;
    slot_state state = slot_state::free;
  };

  slot& slot_of(std::uint64_t sequence) noexcept { return slots_[sequence % slots_.size()]; }
  // Fills the free slot with all of the chunk but its bytes, and queues it.
  void queue(slot& s, const input_chunk& chunk);
  // Under start_mutex_. False when the thread cannot be started: the note
  // that says so waits for say_start_failure(); without memory for a
  // thread there is none.
  bool start_worker();
  // Under start_mutex_: no worker is started any more.
  void no_more_workers() noexcept;
  // One more worker, when fewer than wanted_workers_ have been started.
  void start_wanted_worker();
  // On the caller's thread: the note of a thread that could not be started
  // (by a worker as well), once.
  void say_start_failure();
  // On a worker, before it loads its host: up to kChunksPerJob of the
  // buffers still to be made, each zeroed, so that its pages are had here,
  // side by side with the other workers, rather than one after another in
  // the caller's first read into it, where a fresh page costs some ten times
  // the read of its bytes and the first chunks would keep workers waiting.
  void make_blocks() noexcept;
  void work();
  // Under mutex_: a chunk is queued, given back or not yet taken.
  bool chunk_waiting() const noexcept { return given_back_ > 0 || taken_ < submitted_; }
  // Under mutex_, when chunk_waiting(): the oldest chunk given back, else the
  // next one; it is marked as being read.
  slot& take_chunk() noexcept;
  // On a worker that reads no more: its reader is kept with the others.
  void stop_reading(std::unique_lock<std::mutex>& lock, std::unique_ptr<chunk_reader> reader);

  const unsigned jobs_;
  chunk_reader& here_;
  const chunk_reader_factory make_reader_;
  deferred_notes& notes_;
  std::vector<slot> slots_;
  bool inline_ = false;  // chunks are read by here_ as they are submitted

  // Workers are started by the caller and, those expect() asks for, by the
  // workers, each starting the next.
  std::mutex start_mutex_;
  unsigned most_workers_ = 0;              // jobs_, or the threads there were when one more failed
  unsigned wanted_workers_ = 0;            // as many as expect() asked for, at most most_workers_
  std::string start_failure_;              // not yet said
  std::atomic<bool> start_failed_{false};  // start_failure_ holds a note
  std::vector<std::thread> workers_;
  // The workers' readers, kept until all have stopped.
  std::vector<std::unique_ptr<chunk_reader>> finished_;
  bool leave_to_exit_ = false;

  std::mutex mutex_;
  std::condition_variable work_queued_;  // workers wait here
  std::condition_variable chunk_read_;   // the caller waits here
  bool stopping_ = false;
  unsigned idle_workers_ = 0;
  // Workers started that have not stopped reading; when none is left, the
  // caller reads what is queued.
  unsigned reading_workers_ = 0;
  // A worker has been started, or could not be.
  bool workers_tried_ = false;
  // Chunks a worker gave back unread, queued again.
  std::size_t given_back_ = 0;
  // Chunk sequence numbers: the oldest in flight, the next a worker takes, the
  // next submitted. emitted_ and submitted_ change only on the caller's thread.
  std::uint64_t emitted_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t submitted_ = 0;
  // Buffers the workers made for the caller to read into, of block_bytes_
  // each, and how many more they are to make: never more in all than there
  // are slots, which is all the buffers the caller reads into at once.
  std::vector<std::vector<char>> made_blocks_;
  std::size_t block_bytes_ = 0;
  std::size_t blocks_to_make_ = 0;
  std::size_t blocks_promised_ = 0;
};

}  // namespace eurox
