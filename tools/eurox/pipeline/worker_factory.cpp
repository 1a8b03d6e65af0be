/*
 * Builds the workers that read chunks, each with converters and a printer made afresh from one
 * recipe. Both public calls take the set-up turn and then go through the same private steps, which
 * do not lock themselves. A worker given no host of its own reads through the shared session's
 * routine, fetched once at construction.
 */
#include "pipeline/worker_factory.hpp"

#include <utility>

#include "common/set_up_turn.hpp"
#include "field/private_module_copy.hpp"
#include "output/messages.hpp"

namespace eurox {

worker_factory::worker_factory(reader_recipe recipe, const module_session& shared,
                               failure_handler on_failure, deferred_notes& notes)
    : recipe_(std::move(recipe)),
      shared_routine_(shared.eurox_routine()),
      on_failure_(std::move(on_failure)),
      notes_(notes) {}

std::unique_ptr<field_reading> worker_factory::reading(hostsim::reader_routine routine,
                                                       const hostsim::encoding& input) const {
  const std::string_view name = input.name;
  return std::make_unique<field_reading>(
      field_reader(routine, recipe_.field, encoding_converter(name, recipe_.host_encoding)),
      outcome_printer(recipe_.print, name, recipe_.host_encoding), recipe_.form,
      encoding_converter(name, "UTF-8"));
}

std::unique_ptr<chunk_worker> worker_factory::worker(std::unique_ptr<module_session> own_host,
                                                     hostsim::reader_routine routine) const {
  // The recipe's name must be one that find_encoding knows, as its result is dereferenced at once.
  // The callback below keeps `this`, so the factory must outlive its use.
  const hostsim::encoding& input = *hostsim::find_encoding(recipe_.input_encoding);
  // Another encoding's conversions are opened in turn with the workers'
  // set-up, as the first ones are.
  return std::make_unique<chunk_worker>(std::move(own_host), reading(routine, input), input,
                                        [this, routine](const hostsim::encoding& other) {
                                          const std::unique_lock turn = set_up_turn();
                                          return reading(routine, other);
                                        });
}

std::unique_ptr<chunk_worker> worker_factory::shared_worker() const {
  const std::unique_lock turn = set_up_turn();
  return worker(nullptr, shared_routine_);
}

std::unique_ptr<chunk_reader> worker_factory::own_worker() {
  // Declared first and so released last: a private copy that is given up at return is unloaded
  // before the turn passes on.
  const std::unique_lock turn = set_up_turn();
  std::string why_not;
  std::unique_ptr<module_session> own =
      load_private_copy(recipe_.module_path, recipe_.host, on_failure_, why_not);
  if (own != nullptr) {
    try {
      // Fetched before the move, which leaves `own` empty.
      const hostsim::reader_routine routine = own->eurox_routine();
      return worker(std::move(own), routine);
    } catch (const hostsim::load_error& error) {
      why_not = error.what();
    }
  }
  // exchange returns the old value, so when several workers fall back, one sees false and adds the
  // note with its own reason.
  if (!shared_said_.exchange(true)) {
    notes_.add("a worker reads through the shared host, more slowly: " + why_not);
  }
  return worker(nullptr, shared_routine_);
}

}  // namespace eurox
