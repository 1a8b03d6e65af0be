// Gives each reading thread what it reads with: a field_reader and a printer
// of its own, and, where one can be had, a host of its own with a private
// copy of the module loaded into it (see private_module_copy). A worker that
// cannot have one reads through the command's shared host, and the reason
// is said once.
//
// Libraries are loaded and unloaded in an order no thread sees half done:
// the command's own reader (and every conversion the command's thread keeps)
// is made before any worker starts, each worker makes its reader on its own
// thread before it reads, and the workers' readers are destroyed only once
// every worker has stopped (ordered_chunk_reader). Under the thread
// sanitizer, which cannot see the dynamic loader's locks, workers also make
// their readers one at a time.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "hostsim/host.hpp"
#include "output/outcome_printer.hpp"
#include "pipeline/chunk.hpp"
#include "pipeline/chunk_worker.hpp"
#include "pipeline/deferred_notes.hpp"

namespace eurox {

// What every thread's reader is made of. An input whose encoding was found in
// it, another than `input_encoding`, is read by readers made for that one on
// the thread that reads it, as its first chunk comes.
struct reader_recipe {
  std::string module_path;
  host_settings host;
  field_settings field;
  print_settings print;
  output_form form = output_form::lines;
  // The encodings' names as the host spells them.
  std::string input_encoding;
  std::string host_encoding;
};

class worker_factory {
 public:
  // The hosts there are for workers of their own: every host but the
  // command's shared one.
  static constexpr unsigned kMostOwnHosts = unsigned{hostsim::kMaxHosts} - 1;

  // `shared` and `notes` (where a worker's note waits to be said) must
  // outlive the factory and every worker it makes.
  worker_factory(reader_recipe recipe, const module_session& shared, failure_handler on_failure,
                 deferred_notes& notes);

  // A worker that reads through the shared host (the command's own thread).
  std::unique_ptr<chunk_worker> shared_worker() const;
  // A worker with a host of its own, or on the shared host when none can be
  // had. May be called on several threads at once. Throws std::bad_alloc
  // when memory runs out.
  std::unique_ptr<chunk_reader> own_worker();

 private:
  std::unique_ptr<chunk_worker> worker(std::unique_ptr<module_session> own_host,
                                       hostsim::reader_routine routine) const;
  std::unique_ptr<field_reading> reading(hostsim::reader_routine routine,
                                         const hostsim::encoding& input) const;

  const reader_recipe recipe_;
  const hostsim::reader_routine shared_routine_;
  const failure_handler on_failure_;
  deferred_notes& notes_;
  std::atomic<bool> shared_said_{false};
};

}  // namespace eurox
