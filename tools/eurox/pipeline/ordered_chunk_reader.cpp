#include "pipeline/ordered_chunk_reader.hpp"

#include <system_error>
#include <utility>

namespace eurox {
namespace {

// Chunks in flight per job: one being read, one waiting, so that no worker
// idles while the oldest chunk is written out.
constexpr std::size_t kChunksPerJob = 2;

// Opening encodings and loading libraries (iconv loads its conversion
// modules) on several threads at once is safe in the C library, but through
// the dynamic loader's own locks, which the thread sanitizer cannot see. Under
// it, readers are set up one at a time; elsewhere the workers load their hosts
// side by side, which is what lets them all start early.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSetUpInTurn = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kSetUpInTurn = true;
#else
constexpr bool kSetUpInTurn = false;
#endif
#else
constexpr bool kSetUpInTurn = false;
#endif

std::mutex set_up_mutex;

std::unique_lock<std::mutex> set_up_turn() {
  return kSetUpInTurn ? std::unique_lock(set_up_mutex) : std::unique_lock<std::mutex>();
}

}  // namespace

ordered_chunk_reader::ordered_chunk_reader(const field_reader& prototype, unsigned jobs,
                                           worker_hosts hosts)
    : prototype_(prototype),
      jobs_(jobs < 1 ? 1 : jobs),
      hosts_(std::move(hosts)),
      slots_(jobs_ == 1 ? 1 : kChunksPerJob * jobs_) {
  if (jobs_ == 1) {
    inline_worker_.emplace(prototype_.twin());
    return;
  }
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
  // Only now, with every thread done, are the workers' module copies unloaded:
  // a copy unloaded while another worker still loads its own could leave its
  // addresses to the new one, with the old accesses still on the thread
  // sanitizer's record.
  finished_.clear();
}

void ordered_chunk_reader::start_worker() {
  // The twin is made here, not on the new thread: its encoding converter opens
  // its descriptors once, and a failure surfaces to the caller. The worker
  // loads its own host on its own thread, beside the others.
  const bool own_host = workers_.size() < hosts_.most;
  std::unique_lock set_up = set_up_turn();
  chunk_worker worker(prototype_.twin());
  set_up = {};
  workers_.emplace_back(&ordered_chunk_reader::work, this, std::move(worker), own_host);
}

void ordered_chunk_reader::submit(const input_chunk& chunk) {
  slot& s = slot_of(submitted_);
  if (inline_worker_) {
    inline_worker_->read(chunk, s.result);
    s.state = slot_state::done;
    ++submitted_;
    return;
  }
  // A free slot is touched by no worker, so it is filled outside the lock.
  s.bytes.assign(chunk.bytes);
  s.source.assign(chunk.source);
  s.first_line = chunk.first_line;
  if (chunk.csv != nullptr) {
    s.csv = *chunk.csv;
  } else {
    s.csv.reset();
  }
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
  if (inline_worker_) {
    return true;
  }
  const std::lock_guard lock(mutex_);
  return slot_of(emitted_).state == slot_state::done;
}

chunk_result& ordered_chunk_reader::wait_oldest() {
  slot& s = slot_of(emitted_);
  if (!inline_worker_) {
    std::unique_lock lock(mutex_);
    chunk_read_.wait(lock, [&s] { return s.state == slot_state::done; });
  }
  return s.result;
}

void ordered_chunk_reader::release_oldest() {
  slot& s = slot_of(emitted_);
  const std::lock_guard lock(mutex_);
  s.state = slot_state::free;
  ++emitted_;
}

void ordered_chunk_reader::work(chunk_worker worker, bool own_host) {
  if (own_host) {
    const std::unique_lock set_up = set_up_turn();
    worker.use_own_host(hosts_.module_path, hosts_.settings);
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_workers_;
    work_queued_.wait(lock, [this] { return stopping_ || taken_ < submitted_; });
    --idle_workers_;
    if (stopping_) {
      finished_.push_back(std::move(worker));
      return;
    }
    const std::uint64_t sequence = taken_++;
    slot& s = slot_of(sequence);
    s.state = slot_state::reading;
    lock.unlock();

    worker.read(input_chunk{s.bytes, s.source, s.first_line, s.csv ? &*s.csv : nullptr}, s.result);

    lock.lock();
    s.state = slot_state::done;
    if (sequence == emitted_) {
      chunk_read_.notify_one();
    }
  }
}

}  // namespace eurox
