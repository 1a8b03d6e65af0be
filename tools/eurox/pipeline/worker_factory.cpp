#include "pipeline/worker_factory.hpp"

#include <mutex>
#include <utility>

#include "field/private_module_copy.hpp"
#include "output/messages.hpp"

namespace eurox {
namespace {

// Opening encodings and loading libraries (iconv loads its conversion
// modules) on several threads at once is safe in the C library, but through
// the dynamic loader's own locks, which the thread sanitizer cannot see. Under
// it, workers are made one at a time; elsewhere they load their hosts side by
// side, which is what lets them all start early.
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

worker_factory::worker_factory(reader_recipe recipe, const module_session& shared,
                               failure_handler on_failure, deferred_notes& notes)
    : recipe_(std::move(recipe)),
      shared_routine_(shared.eurox_routine()),
      on_failure_(std::move(on_failure)),
      notes_(notes) {}

std::unique_ptr<chunk_worker> worker_factory::worker(std::unique_ptr<module_session> own_host,
                                                     hostsim::reader_routine routine) const {
  return std::make_unique<chunk_worker>(
      std::move(own_host),
      field_reader(routine, recipe_.field,
                   encoding_converter(recipe_.input_encoding, recipe_.host_encoding)),
      outcome_printer(recipe_.print, recipe_.input_encoding, recipe_.host_encoding), recipe_.form,
      encoding_converter(recipe_.input_encoding, "UTF-8"));
}

std::unique_ptr<chunk_worker> worker_factory::shared_worker() const {
  const std::unique_lock turn = set_up_turn();
  return worker(nullptr, shared_routine_);
}

std::unique_ptr<chunk_reader> worker_factory::own_worker() {
  const std::unique_lock turn = set_up_turn();
  std::string why_not;
  std::unique_ptr<module_session> own =
      load_private_copy(recipe_.module_path, recipe_.host, on_failure_, why_not);
  if (own != nullptr) {
    try {
      const hostsim::reader_routine routine = own->eurox_routine();
      return worker(std::move(own), routine);
    } catch (const hostsim::load_error& error) {
      why_not = error.what();
    }
  }
  if (!shared_said_.exchange(true)) {
    notes_.add("a worker reads through the shared host, more slowly: " + why_not);
  }
  return worker(nullptr, shared_routine_);
}

}  // namespace eurox
