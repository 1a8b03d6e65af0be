// Gives each reading thread what it reads with: a field_reader and a printer
// of its own, and, where one can be had, a host of its own with a private
// copy of the module loaded into it (see private_module_copy). A worker that
// cannot have one reads through the command's shared host, and the reason
// is said once.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "field/field_reader.hpp"
#include "field/module_session.hpp"
#include "hostsim/host.hpp"
#include "output/outcome_printer.hpp"
#include "pipeline/chunk.hpp"

namespace eurox {

// What every thread's reader is made of.
struct reader_recipe {
  std::string module_path;
  host_settings host;
  field_settings field;
  print_settings print;
  // The encodings' names as the host spells them.
  std::string input_encoding;
  std::string host_encoding;
};

class worker_factory {
 public:
  // The hosts there are for workers of their own: every host but the
  // command's shared one.
  static constexpr unsigned kMostOwnHosts = unsigned{hostsim::kMaxHosts} - 1;

  // `shared` must outlive the factory and every worker it makes.
  worker_factory(reader_recipe recipe, const module_session& shared, failure_handler on_failure);

  // A worker that reads through the shared host (the command's own thread).
  std::unique_ptr<chunk_reader> shared_worker() const;
  // A worker with a host of its own, or on the shared host when none can be
  // had. May be called on several threads at once.
  std::unique_ptr<chunk_reader> own_worker();

 private:
  std::unique_ptr<chunk_reader> worker(std::unique_ptr<module_session> own_host,
                                       hostsim::reader_routine routine) const;

  const reader_recipe recipe_;
  const hostsim::reader_routine shared_routine_;
  const failure_handler on_failure_;
  std::atomic<bool> shared_said_{false};
};

}  // namespace eurox
