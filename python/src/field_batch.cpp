/*
 * Reads a batch of fields on several threads and puts each value at its field's index, so the
 * threads share the output array without a lock. Each thread makes a stretch_reader, which keeps
 * its refusals and the fields it had to leave. read_fields lets go of the interpreter's lock while
 * they run and joins them. With the lock back, it reads the fields left over and merges the
 * refusals in input order.
 */
#include "field_batch.hpp"

#include <algorithm>
#include <bit>
#include <exception>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include "hostsim/standard_numeric.hpp"
#include "input/encoding_converter.hpp"
#include "output/messages.hpp"

namespace morvanel_python {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What one thread reads with, made on that thread.
class stretch_reader {
 public:
  stretch_reader(const batch_settings& settings, host_pool& pool, refusals_wanted wanted)
      : host_(pool.borrow()),
        reader_(host_.routine(), settings.field,
                eurox::encoding_converter(settings.input_encoding, settings.host_encoding)),
        wanted_(wanted) {}

  void read(std::size_t i, const field_text& text, double* values) {
    if (text.absent) {
      values[i] = kNaN;
      return;
    }
    const eurox::field_outcome outcome = reader_.read(text.view());
    // The value is written for a refused field too, as NaN, whatever refusals are wanted.
    values[i] = value_of(outcome);
    if (!outcome.refused() || wanted_ == refusals_wanted::none) {
      return;
    }
    if (wanted_ == refusals_wanted::all || refusals.empty()) {
      // A stretch is read in ascending order, so when only the first refusal is wanted, the one
      // already held stands. Only a field read later with the lock can come before it: one at 12
      // replaces one at 40.
      refusals.push_back(refusal_of(i, outcome));
    } else if (i < refusals.front().position) {
      // The fields left to the lock come after the stretch's own.
      refusals.front() = refusal_of(i, outcome);
    }
  }

  std::vector<refusal> refusals;
  // Fields whose text only the interpreter's lock gives, in input order.
  std::vector<std::size_t> left;

 private:
  // Declared before reader_, which is built from its routine, and so destroyed after it.
  host_pool::lease host_;
  eurox::field_reader reader_;
  refusals_wanted wanted_;
};

// The reader outlives its thread, as its refusals and leftover fields are needed after the join;
// its host stays borrowed until then. It is null when making it failed.
struct stretch_result {
  std::unique_ptr<stretch_reader> reader;
  std::exception_ptr failure;
};

void read_stretch(const text_source& texts, std::size_t first, std::size_t last, double* values,
                  const batch_settings& settings, host_pool& pool, refusals_wanted wanted,
                  stretch_result& result) noexcept {
  try {
    result.reader = std::make_unique<stretch_reader>(settings, pool, wanted);
    std::string scratch;
    field_text text;
    for (std::size_t i = first; i < last; ++i) {
      if (texts.text(i, scratch, text)) {
        result.reader->read(i, text, values);
      } else {
        // Holds the place until the field is read with the lock.
        values[i] = kNaN;
        result.reader->left.push_back(i);
      }
    }
  } catch (...) {
    result.failure = std::current_exception();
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

batch_result read_fields(text_source& texts, double* values, const batch_settings& settings,
                         host_pool& pool, refusals_wanted wanted, const interpreter_lock& lock) {
  const std::size_t count = texts.size();
  // 100000 fields allow 3 threads even with 8 jobs. Rounded up, each takes 33334 fields, and the
  // last stops at 100000 with 33332. No fields at all still make one thread with an empty stretch.
  const std::size_t most_threads = std::max<std::size_t>(1, count / kFieldsPerThread);
  const std::size_t threads = std::clamp<std::size_t>(settings.jobs, 1, most_threads);
  const std::size_t per_thread = (count + threads - 1) / threads;
  std::vector<stretch_result> results(threads);
  auto stretch = [&](std::size_t t) {
    const std::size_t first = std::min(count, t * per_thread);
    read_stretch(texts, first, std::min(count, first + per_thread), values, settings, pool, wanted,
                 results[t]);
  };
  // Until the lock is taken back, texts are asked for only through text(), which needs no lock.
  lock.release();
  std::vector<std::thread> others;
  try {
    others.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
      others.emplace_back(stretch, t);
    }
  } catch (const std::system_error&) {
    // A thread that cannot be started: its stretch and those after it are
    // read here.
  }
  stretch(0);
  // Stretches 1 to others.size() have a thread; the first without one is the next.
  for (std::size_t t = others.size() + 1; t < threads; ++t) {
    stretch(t);
  }
  for (std::thread& thread : others) {
    thread.join();
  }
  // Taken back before anything is rethrown, so the caller holds the lock again when a stretch has
  // failed.
  lock.acquire();
  batch_result result;
  // All stretches are checked before any reader is used, since a failed one may have none.
  for (stretch_result& part : results) {
    if (part.failure) {
      std::rethrow_exception(part.failure);
    }
  }
  // What only the lock gives, read here with the first stretch's reader.
  stretch_reader& here = *results.front().reader;
  std::string scratch;
  for (stretch_result& part : results) {
    for (const std::size_t i : part.reader->left) {
      // Refusals from any stretch's leftover fields land in the first reader, out of input order,
      // which is why they are sorted below.
      here.read(i, texts.text_with_lock(i, scratch), values);
    }
  }
  for (stretch_result& part : results) {
    result.refusals.insert(result.refusals.end(),
                           std::make_move_iterator(part.reader->refusals.begin()),
                           std::make_move_iterator(part.reader->refusals.end()));
  }
  std::sort(result.refusals.begin(), result.refusals.end(),
            [](const refusal& a, const refusal& b) { return a.position < b.position; });
  // Each reader held at most one, its earliest. Of refusals at 70 and 40000, the sort puts 70 in
  // front and it alone stays.
  if (wanted == refusals_wanted::first && result.refusals.size() > 1) {
    result.refusals.resize(1);
  }
  result.why_no_own_hosts = pool.take_why_not();
  return result;
}

}  // namespace morvanel_python
