#include "pipeline/ordered_chunk_reader.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "output/messages.hpp"

namespace eurox {
namespace {

// Chunks in flight per job: one being read, one waiting, so that no worker
// idles while the oldest chunk is written out.
constexpr std::size_t kChunksPerJob = 2;

// Moves `readers` where they stay until the process exits; without room for
// them, they stay where they are.
void keep_until_exit(std::vector<std::unique_ptr<chunk_reader>>& readers) noexcept {
  try {
    static auto* const kept = new std::vector<std::unique_ptr<chunk_reader>>();
    kept->reserve(kept->size() + readers.size());
    std::move(readers.begin(), readers.end(), std::back_inserter(*kept));
  } catch (const std::bad_alloc&) {
    // They are unloaded as any others.
  }
}

}  // namespace

ordered_chunk_reader::ordered_chunk_reader(unsigned jobs, chunk_reader& here,
                                           chunk_reader_factory make_reader, deferred_notes& notes)
    : jobs_(jobs < 1 ? 1 : jobs),
      here_(here),
      make_reader_(std::move(make_reader)),
      notes_(notes),
      slots_(jobs_ == 1 ? 1 : kChunksPerJob * jobs_),
      most_workers_(jobs_) {
  if (jobs_ == 1) {
    inline_ = true;
    return;
  }
  // Reserved, so that a worker that stops never needs memory for it. No
  // worker starts yet: an input of one chunk is read here, with no host
  // loaded for it.
  workers_.reserve(jobs_);
  finished_.reserve(jobs_);
}

ordered_chunk_reader::~ordered_chunk_reader() {
  {
    // No worker starts another from here on.
    const std::lock_guard lock(start_mutex_);
    wanted_workers_ = 0;
    most_workers_ = static_cast<unsigned>(workers_.size());
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_queued_.notify_all();
  for (std::thread& worker : workers_) {
    worker.join();
  }
  say_start_failure();  // of a worker's start after the last chunk came
  // Only now, with every thread done, are the workers' module copies unloaded:
  // a copy unloaded while another worker still loads its own could leave its
  // addresses to the new one, with the old accesses still on the thread
  // sanitizer's record.
  if (leave_to_exit_) {
    keep_until_exit(finished_);
  }
  finished_.clear();
}

bool ordered_chunk_reader::start_worker() {
  {
    // Counted before it runs: it may stop reading at once.
    const std::lock_guard lock(mutex_);
    ++reading_workers_;
    workers_tried_ = true;
  }
  const auto not_started = [this] {
    no_more_workers();
    {
      const std::lock_guard lock(mutex_);
      --reading_workers_;
    }
    // The caller may wait for a chunk that no worker is left to read.
    chunk_read_.notify_all();
  };
  try {
    workers_.emplace_back(&ordered_chunk_reader::work, this);
    return true;
  } catch (const std::bad_alloc&) {
    // No memory for the thread (on a worker, too, which starts the next):
    // those started read every chunk, the output is the same, and there is
    // no memory to say so.
    not_started();
    return false;
  } catch (const std::system_error& error) {
    not_started();
    try {
      const std::string why = error.code().message();
      start_failure_ =
          workers_.empty()
              ? "no thread could be started to read on (" + why + "): reading on this one"
              : "reading on " + std::to_string(workers_.size()) +
                    (workers_.size() == 1 ? " thread" : " threads") + " of the " +
                    std::to_string(jobs_) + " asked for: no more could be started (" + why + ")";
      start_failed_.store(true, std::memory_order_release);
    } catch (const std::bad_alloc&) {
      // As many threads read all the same; only the note is lost.
    }
    return false;
  }
}

void ordered_chunk_reader::no_more_workers() noexcept {
  most_workers_ = static_cast<unsigned>(workers_.size());
  wanted_workers_ = std::min(wanted_workers_, most_workers_);
}

void ordered_chunk_reader::say_start_failure() {
  // Mostly there is none: no wait for a worker that is starting another.
  if (!start_failed_.exchange(false, std::memory_order_acquire)) {
    return;
  }
  std::string note;
  {
    const std::lock_guard lock(start_mutex_);
    note.swap(start_failure_);
  }
  if (!note.empty()) {
    notes_.add(std::move(note));
  }
}

void ordered_chunk_reader::start_wanted_worker() {
  const std::lock_guard lock(start_mutex_);
  if (workers_.size() < wanted_workers_) {
    (void)start_worker();
  }
}

void ordered_chunk_reader::expect(std::uint64_t chunks, std::size_t block_bytes) {
  if (inline_) {
    return;
  }
  if (block_bytes > 0) {
    const std::lock_guard lock(mutex_);
    const std::size_t more = std::min<std::uint64_t>(chunks, slots_.size() - blocks_promised_);
    try {
      // Room for them all beforehand: a worker that made one can always keep it.
      made_blocks_.reserve(blocks_promised_ + more);
      block_bytes_ = block_bytes;
      blocks_to_make_ += more;
      blocks_promised_ += more;
    } catch (const std::bad_alloc&) {
      // The caller makes every buffer itself, as it can.
    }
  }
  {
    const std::lock_guard lock(start_mutex_);
    const std::uint64_t wanted = std::min<std::uint64_t>(chunks, most_workers_);
    wanted_workers_ = std::max(wanted_workers_, static_cast<unsigned>(wanted));
  }
  // The others are started by the workers, each starting the next before it
  // loads its host, so that this thread goes on to read the first chunks.
  start_wanted_worker();
  say_start_failure();
}

void ordered_chunk_reader::submit(const input_chunk& chunk) {
  slot& s = slot_of(submitted_);
  if (inline_) {
    here_.read(chunk, s.result);
    s.state = slot_state::done;
    ++submitted_;
    return;
  }
  // A free slot is touched by no worker, so it is filled outside the lock.
  if (s.buffer.size() < chunk.bytes.size()) {
    s.buffer.resize(chunk.bytes.size());
  }
  std::copy(chunk.bytes.begin(), chunk.bytes.end(), s.buffer.begin());
  s.bytes = std::string_view(s.buffer.data(), chunk.bytes.size());
  queue(s, chunk);
}

void ordered_chunk_reader::submit(const input_chunk& chunk, std::vector<char>& buffer) {
  if (inline_) {
    submit(chunk);  // read where it lies
    return;
  }
  slot& s = slot_of(submitted_);
  s.buffer.swap(buffer);
  s.bytes = chunk.bytes;  // the vectors traded their bytes: the view is into s.buffer now
  if (buffer.empty()) {
    // The slot's first chunk: a buffer a worker made, if one is ready.
    const std::lock_guard lock(mutex_);
    if (!made_blocks_.empty()) {
      buffer.swap(made_blocks_.back());
      made_blocks_.pop_back();
    }
  }
  queue(s, chunk);
}

void ordered_chunk_reader::queue(slot& s, const input_chunk& chunk) {
  s.source.assign(chunk.source);
  s.first_line = chunk.first_line;
  s.encoding = chunk.encoding;
  if (chunk.csv != nullptr) {
    s.csv = *chunk.csv;
  } else {
    s.csv.reset();
  }
  bool waiting = false;
  {
    const std::lock_guard lock(mutex_);
    s.state = slot_state::queued;
    ++submitted_;
    // Before any worker, this thread is the reader of one chunk: the first
    // worker starts when a second one waits.
    const std::uint64_t readers = idle_workers_ + (workers_tried_ ? 0 : 1);
    waiting = submitted_ - taken_ + given_back_ > readers;
  }
  work_queued_.notify_one();
  if (waiting) {
    // Not while the workers expect() asked for are still starting each other
    // (nor waiting for one that starts another).
    const std::unique_lock lock(start_mutex_, std::try_to_lock);
    if (lock.owns_lock() && workers_.size() >= wanted_workers_ && workers_.size() < most_workers_) {
      // The workers already running read every chunk when it cannot be started.
      (void)start_worker();
    }
  }
  say_start_failure();
}

bool ordered_chunk_reader::oldest_ready() {
  if (empty()) {
    return false;
  }
  if (inline_) {
    return true;
  }
  const std::lock_guard lock(mutex_);
  // Before any worker is started the chunk waits for more to come, which
  // start one, or for wait_oldest().
  return slot_of(emitted_).state == slot_state::done ||
         (workers_tried_ && reading_workers_ == 0 && chunk_waiting());
}

chunk_result& ordered_chunk_reader::wait_oldest() {
  slot& s = slot_of(emitted_);
  if (inline_) {
    return s.result;
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    chunk_read_.wait(lock, [this, &s] {
      return s.state == slot_state::done || s.state == slot_state::queued ||
             (reading_workers_ == 0 && chunk_waiting());
    });
    if (s.state == slot_state::done) {
      return s.result;
    }
    // The oldest chunk waits unread (no worker has started or is free yet),
    // or no worker reads any more: this thread reads the oldest chunk
    // queued rather than wait, the first chunks while the workers load.
    slot& queued = take_chunk();
    lock.unlock();
    here_.read(input_chunk{queued.bytes, queued.source, queued.first_line,
                           queued.csv ? &*queued.csv : nullptr, queued.encoding},
               queued.result);
    lock.lock();
    queued.state = slot_state::done;
  }
}

ordered_chunk_reader::slot& ordered_chunk_reader::take_chunk() noexcept {
  std::uint64_t sequence = taken_;
  if (given_back_ > 0) {
    // Given back chunks lie among those taken; the oldest goes first.
    for (sequence = emitted_; slot_of(sequence).state != slot_state::queued; ++sequence) {
    }
    --given_back_;
  } else {
    ++taken_;
  }
  slot& s = slot_of(sequence);
  s.state = slot_state::reading;
  return s;
}

void ordered_chunk_reader::stop_reading(std::unique_lock<std::mutex>& lock,
                                        std::unique_ptr<chunk_reader> reader) {
  finished_.push_back(std::move(reader));  // into the room reserved for every worker
  --reading_workers_;
  const bool last = reading_workers_ == 0;
  lock.unlock();
  work_queued_.notify_one();  // for a chunk given back
  if (last) {
    chunk_read_.notify_all();
  }
}

void ordered_chunk_reader::release_oldest() {
  slot& s = slot_of(emitted_);
  const std::lock_guard lock(mutex_);
  s.state = slot_state::free;
  ++emitted_;
}

void ordered_chunk_reader::make_blocks() noexcept {
  for (std::size_t made = 0; made < kChunksPerJob; ++made) {
    std::size_t bytes = 0;
    {
      const std::lock_guard lock(mutex_);
      if (blocks_to_make_ == 0) {
        return;
      }
      --blocks_to_make_;
      bytes = block_bytes_;
    }
    try {
      std::vector<char> block(bytes);
      const std::lock_guard lock(mutex_);
      made_blocks_.push_back(std::move(block));  // into the room expect() had
    } catch (const std::bad_alloc&) {
      return;  // the caller makes the buffer itself, as it can
    }
  }
}

namespace {

bool out_of_memory(const std::exception_ptr& failure) noexcept {
  if (!failure) {
    return false;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void ordered_chunk_reader::work() {
  // A worker that cannot make its reader, or runs out of memory reading,
  // reads no more, and no other starts: those left, or the caller, read its
  // chunk, with the memory it would have taken.
  start_wanted_worker();
  make_blocks();
  std::unique_ptr<chunk_reader> reader;
  try {
    reader = make_reader_();
  } catch (...) {
    // Made the same way as the caller's reader: the caller reads as well.
  }
  if (!reader) {
    {
      const std::lock_guard start(start_mutex_);
      no_more_workers();
    }
    std::unique_lock lock(mutex_);
    stop_reading(lock, nullptr);
    return;
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_workers_;
    work_queued_.wait(lock, [this] { return stopping_ || chunk_waiting(); });
    --idle_workers_;
    if (stopping_) {
      stop_reading(lock, std::move(reader));
      return;
    }
    slot& s = take_chunk();
    lock.unlock();

    reader->read(
        input_chunk{s.bytes, s.source, s.first_line, s.csv ? &*s.csv : nullptr, s.encoding},
        s.result);
    if (out_of_memory(s.result.failure)) {
      s.result = chunk_result{};  // its memory for the one that reads it again
      {
        const std::lock_guard start(start_mutex_);
        no_more_workers();
      }
      lock.lock();
      s.state = slot_state::queued;
      ++given_back_;
      stop_reading(lock, std::move(reader));
      return;
    }

    lock.lock();
    s.state = slot_state::done;
    if (&s == &slot_of(emitted_)) {
      chunk_read_.notify_one();
    }
  }
}

}  // namespace eurox
