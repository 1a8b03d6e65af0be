#include "field_batch.hpp"

#include <algorithm>
#include <bit>
#include <exception>
#include <limits>
#include <thread>

#include "hostsim/standard_numeric.hpp"
#include "input/encoding_converter.hpp"
#include "output/messages.hpp"

namespace morvanel_python {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct stretch_result {
  std::vector<refusal> refusals;
  std::exception_ptr failure;
};

void read_stretch(std::span<const field_text> texts, std::size_t first, double* values,
                  const batch_settings& settings, host_pool& pool, refusals_wanted wanted,
                  stretch_result& result) noexcept {
  try {
    const host_pool::lease host = pool.borrow();
    eurox::field_reader reader(
        host.routine(), settings.field,
        eurox::encoding_converter(settings.input_encoding, settings.host_encoding));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].absent) {
        values[i] = kNaN;
        continue;
      }
      const eurox::field_outcome outcome = reader.read(texts[i].view());
      values[i] = value_of(outcome);
      if (outcome.refused() && wanted != refusals_wanted::none &&
          (wanted == refusals_wanted::all || result.refusals.empty())) {
        result.refusals.push_back(refusal_of(first + i, outcome));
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

batch_result read_fields(std::span<const field_text> texts, double* values,
                         const batch_settings& settings, host_pool& pool,
                         refusals_wanted wanted) {
  const std::size_t most_threads = std::max<std::size_t>(1, texts.size() / kFieldsPerThread);
  const std::size_t threads = std::clamp<std::size_t>(settings.jobs, 1, most_threads);
  std::vector<stretch_result> results(threads);
  const std::size_t per_thread = (texts.size() + threads - 1) / threads;
  auto stretch = [&](std::size_t t) {
    const std::size_t first = std::min(texts.size(), t * per_thread);
    const std::size_t last = std::min(texts.size(), first + per_thread);
    read_stretch(texts.subspan(first, last - first), first, values + first, settings, pool,
                 wanted, results[t]);
  };
  std::vector<std::thread> others;
  std::exception_ptr not_started;
  try {
    others.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
      others.emplace_back(stretch, t);
    }
  } catch (...) {
    // A thread that cannot be started: its stretch and the ones after it
    // are read here.
    not_started = std::current_exception();
  }
  stretch(0);
  for (std::size_t t = others.size() + 1; not_started && t < threads; ++t) {
    stretch(t);
  }
  for (std::thread& thread : others) {
    thread.join();
  }
  batch_result result;
  for (stretch_result& part : results) {
    if (part.failure) {
      std::rethrow_exception(part.failure);
    }
    if (wanted == refusals_wanted::first && !result.refusals.empty()) {
      break;
    }
    result.refusals.insert(result.refusals.end(), std::make_move_iterator(part.refusals.begin()),
                           std::make_move_iterator(part.refusals.end()));
  }
  result.why_no_own_hosts = pool.take_why_not();
  return result;
}

}  // namespace morvanel_python
