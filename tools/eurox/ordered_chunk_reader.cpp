#include "ordered_chunk_reader.hpp"

#include <system_error>
#include <utility>

namespace eurox {
namespace {

// Chunks in flight per job: one being read, one waiting, so that no worker
// idles while the oldest chunk is written out.
constexpr std::size_t kChunksPerJob = 2;

}  // namespace

ordered_chunk_reader::ordered_chunk_reader(const field_reader& prototype, unsigned jobs)
    : prototype_(prototype), jobs_(jobs < 1 ? 1 : jobs), slots_(kChunksPerJob * jobs_) {
  workers_.reserve(jobs_);
  start_worker();
}

ordered_chunk_reader::~ordered_chunk_reader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_queued_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
}

void ordered_chunk_reader::start_worker() {
  // The twin is made here, not on the new thread: its encoding converter opens
  // its descriptors once, and a failure surfaces to the caller.
  workers_.emplace_back(&ordered_chunk_reader::work, this, prototype_.twin());
}

void ordered_chunk_reader::submit(const line_chunk& chunk) {
  slot& s = slot_of(submitted_);
  // A free slot is touched by no worker, so it is filled outside the lock.
  s.bytes.assign(chunk.bytes);
  s.source.assign(chunk.source);
  s.first_line = chunk.first_line;
  bool more_workers = false;
  {
    const std::lock_guard lock(mutex_);
    s.state = slot_state::queued;
    ++submitted_;
    more_workers = submitted_ - taken_ > idle_workers_ && workers_.size() < jobs_;
  }
  work_queued_.notify_one();
  if (more_workers) {
    try {
      start_worker();
    } catch (const std::system_error&) {
      // The workers already running read every chunk, only with fewer threads.
    }
  }
}

bool ordered_chunk_reader::oldest_ready() {
  if (empty()) {
    return false;
  }
  const std::lock_guard lock(mutex_);
  return slot_of(emitted_).state == slot_state::done;
}

chunk_result& ordered_chunk_reader::wait_oldest() {
  slot& s = slot_of(emitted_);
  {
    std::unique_lock lock(mutex_);
    chunk_read_.wait(lock, [&s] { return s.state == slot_state::done; });
  }
  if (s.failure) {
    std::rethrow_exception(std::exchange(s.failure, nullptr));
  }
  return s.result;
}

void ordered_chunk_reader::release_oldest() {
  slot& s = slot_of(emitted_);
  const std::lock_guard lock(mutex_);
  s.state = slot_state::free;
  ++emitted_;
}

void ordered_chunk_reader::work(field_reader reader) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_workers_;
    work_queued_.wait(lock, [this] { return stopping_ || taken_ < submitted_; });
    --idle_workers_;
    if (stopping_) {
      return;
    }
    const std::uint64_t sequence = taken_++;
    slot& s = slot_of(sequence);
    s.state = slot_state::reading;
    lock.unlock();

    chunk_result& result = s.result;
    result.out.clear();
    result.messages.clear();
    result.input_bytes = s.bytes.size();
    try {
      result.totals = read_chunk(reader, line_chunk{s.bytes, s.source, s.first_line}, result.out,
                                 result.messages);
    } catch (...) {
      s.failure = std::current_exception();
    }

    lock.lock();
    s.state = slot_state::done;
    if (sequence == emitted_) {
      chunk_read_.notify_one();
    }
  }
}

}  // namespace eurox
