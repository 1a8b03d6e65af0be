#include "field_batch.hpp"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "hostsim/standard_numeric.hpp"
#include "input/encoding_converter.hpp"
#include "output/messages.hpp"

namespace morvanel_python {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What one thread reads with, made on that thread when it first reads.
class block_reader {
 public:
  block_reader(const batch_settings& settings, host_pool& pool, refusals_wanted wanted)
      : settings_(settings), pool_(pool), wanted_(wanted) {}

  void read(const text_block& block, double* values) {
    if (!reader_) {
      host_.emplace(pool_.borrow());
      reader_.emplace(
          host_->routine(), settings_.field,
          eurox::encoding_converter(settings_.input_encoding, settings_.host_encoding));
    }
    double* const out = values + block.first;
    for (std::size_t i = 0; i < block.texts.size(); ++i) {
      const field_text& text = block.texts[i];
      if (text.absent) {
        out[i] = kNaN;
        continue;
      }
      const eurox::field_outcome outcome = reader_->read(text.view());
      out[i] = value_of(outcome);
      if (outcome.refused() && wanted_ != refusals_wanted::none &&
          (wanted_ == refusals_wanted::all || refusals.empty())) {
        refusals.push_back(refusal_of(block.first + i, outcome));
      }
    }
  }

  std::vector<refusal> refusals;

 private:
  const batch_settings& settings_;
  host_pool& pool_;
  refusals_wanted wanted_;
  std::optional<host_pool::lease> host_;
  std::optional<eurox::field_reader> reader_;
};

// The blocks between the thread that fills them and those that read them.
class block_queue {
 public:
  explicit block_queue(std::size_t blocks) : blocks_(blocks) {
    for (std::size_t b = 0; b < blocks; ++b) {
      free_.push_back(b);
    }
  }

  // A block to fill, or null once reading has failed.
  text_block* to_fill(const interpreter_lock& lock) {
    std::unique_lock guard(mutex_);
    if (free_.empty() && !failed_) {
      // The readers need no interpreter while this thread waits for them.
      guard.unlock();
      lock.release();
      guard.lock();
      freed_.wait(guard, [this] { return !free_.empty() || failed_; });
      guard.unlock();
      lock.acquire();
      guard.lock();
    }
    if (failed_) {
      return nullptr;
    }
    const std::size_t b = free_.front();
    free_.pop_front();
    return &blocks_[b];
  }
  void filled(text_block* block) {
    {
      const std::lock_guard guard(mutex_);
      filled_.push_back(static_cast<std::size_t>(block - blocks_.data()));
    }
    ready_.notify_one();
  }
  // The next block to read; null once none is left.
  text_block* to_read() {
    std::unique_lock guard(mutex_);
    ready_.wait(guard, [this] { return !filled_.empty() || all_filled_ || failed_; });
    if (filled_.empty() || failed_) {
      return nullptr;
    }
    const std::size_t b = filled_.front();
    filled_.pop_front();
    return &blocks_[b];
  }
  void read(text_block* block) {
    {
      const std::lock_guard guard(mutex_);
      free_.push_back(static_cast<std::size_t>(block - blocks_.data()));
    }
    freed_.notify_one();
  }
  void all_filled() {
    {
      const std::lock_guard guard(mutex_);
      all_filled_ = true;
    }
    ready_.notify_all();
  }
  void fail() {
    {
      const std::lock_guard guard(mutex_);
      failed_ = true;
    }
    ready_.notify_all();
    freed_.notify_all();
  }

 private:
  std::vector<text_block> blocks_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable freed_;
  std::deque<std::size_t> free_;
  std::deque<std::size_t> filled_;
  bool all_filled_ = false;
  bool failed_ = false;
};

struct thread_result {
  std::unique_ptr<block_reader> reader;
  std::exception_ptr failure;
};

void read_blocks(block_queue& queue, double* values, thread_result& result) noexcept {
  try {
    while (text_block* block = queue.to_read()) {
      result.reader->read(*block, values);
      queue.read(block);
    }
  } catch (...) {
    result.failure = std::current_exception();
    queue.fail();
  }
}

}  // namespace

refusal refusal_of(std::size_t position, const eurox::field_outcome& outcome) {
  refusal r;
  r.position = position;
  // As --json: the checks' refusals have a reason and no status.
  if (outcome.kind != eurox::outcome_kind::refused_by_check &&
      outcome.kind != eurox::outcome_kind::not_as_meant) {
    r.status = outcome.status;
  }
  r.reason = eurox::refusal_reason_text(outcome.kind, outcome.status, outcome.reason);
  return r;
}

double value_of(const eurox::field_outcome& outcome) noexcept {
  if (!outcome.read() || outcome.value_bits == hostsim::kMissingValueBits) {
    return kNaN;
  }
  return std::bit_cast<double>(outcome.value_bits);
}

batch_result read_fields(std::size_t count, const block_filler& fill, double* values,
                         const batch_settings& settings, host_pool& pool, refusals_wanted wanted,
                         const interpreter_lock& lock) {
  const std::size_t most_threads = std::max<std::size_t>(1, count / kFieldsPerThread);
  const std::size_t threads = std::clamp<std::size_t>(settings.jobs, 1, most_threads);
  // One thread: this one fills a block and reads it, without the lock.
  // More: this one fills while they read, and reads with them once all is filled.
  const std::size_t others = threads == 1 ? 0 : threads;
  block_queue queue(threads == 1 ? 1 : 4 * threads);
  std::vector<thread_result> results(others + 1);
  for (thread_result& result : results) {
    result.reader = std::make_unique<block_reader>(settings, pool, wanted);
  }
  thread_result& here = results.back();
  std::vector<std::thread> readers;
  try {
    readers.reserve(others);
    for (std::size_t t = 0; t < others; ++t) {
      readers.emplace_back(read_blocks, std::ref(queue), values, std::ref(results[t]));
    }
  } catch (const std::system_error&) {
    // A thread that cannot be started: those that run read without it.
  }
  std::exception_ptr failure;
  try {
    for (std::size_t first = 0; first < count && !here.failure; first += kBlockFields) {
      text_block* block = queue.to_fill(lock);
      if (block == nullptr) {
        break;
      }
      fill(first, std::min(kBlockFields, count - first), *block);
      if (!readers.empty()) {
        queue.filled(block);
        continue;
      }
      lock.release();
      try {
        here.reader->read(*block, values);
      } catch (...) {
        here.failure = std::current_exception();
      }
      lock.acquire();
      queue.read(block);
    }
  } catch (...) {
    failure = std::current_exception();
    queue.fail();
  }
  queue.all_filled();
  lock.release();
  if (!readers.empty()) {
    read_blocks(queue, values, here);
  }
  for (std::thread& reader : readers) {
    reader.join();
  }
  lock.acquire();
  if (failure) {
    std::rethrow_exception(failure);
  }
  batch_result result;
  for (thread_result& part : results) {
    if (part.failure) {
      std::rethrow_exception(part.failure);
    }
    result.refusals.insert(result.refusals.end(),
                           std::make_move_iterator(part.reader->refusals.begin()),
                           std::make_move_iterator(part.reader->refusals.end()));
  }
  std::sort(result.refusals.begin(), result.refusals.end(),
            [](const refusal& a, const refusal& b) { return a.position < b.position; });
  if (wanted == refusals_wanted::first && result.refusals.size() > 1) {
    result.refusals.resize(1);
  }
  result.why_no_own_hosts = pool.take_why_not();
  return result;
}

}  // namespace morvanel_python
