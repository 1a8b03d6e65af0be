// The hosts a Python process reads with, kept from one call to the next: a
// module file and host settings get one shared session (the module loaded
// as it is, whose facts every reader takes), and the threads of a call each
// borrow a host of their own with a private copy of the module
// (load_private_copy, as the tool's workers do). Loading a copy costs a few
// milliseconds, so the copies stay loaded for the next call; a process has at
// most hostsim::kMaxHosts hosts, and a thread that cannot have one of its own
// reads through the shared host, as the tool's workers then do.
//
// The pools are never unloaded: the copies are files without a name that go
// with the process, and unloading libraries while the interpreter ends would
// race with whatever else it still runs.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "field/module_facts.hpp"
#include "field/module_session.hpp"
#include "hostsim/reader_call.hpp"

namespace morvanel_python {

class host_pool {
 public:
  // A host borrowed for one thread; given back when it goes.
  class lease {
   public:
    lease(host_pool& pool, std::unique_ptr<eurox::module_session> own,
          hostsim::reader_routine reader) noexcept
        : pool_(&pool), own_(std::move(own)), routine_(reader) {}
    lease(lease&&) noexcept = default;
    lease& operator=(lease&&) noexcept = default;
    ~lease();

    hostsim::reader_routine routine() const noexcept { return routine_; }
    // Whether the thread reads through a host of its own.
    bool own() const noexcept { return own_ != nullptr; }

   private:
    host_pool* pool_;
    std::unique_ptr<eurox::module_session> own_;
    hostsim::reader_routine routine_;
  };

  // The pool for `module_path` and `settings`, made (the module loaded) on
  // first use. Throws hostsim::load_error or hostsim::host_error when the
  // module cannot be loaded.
  static host_pool& for_module(const std::string& module_path,
                               const eurox::host_settings& settings);

  // What the module says of itself in its host (module_session::facts).
  const eurox::module_facts& facts() const noexcept { return facts_; }
  // The module's euro sign in UTF-8 as the host's encoding writes it, for
  // the messages' hints; empty when it has none.
  const std::string& euro_sign_utf8() const noexcept { return euro_sign_utf8_; }

  // A host for one thread: an idle copy, a new one, or the shared host.
  // May be called on several threads at once, without the interpreter's lock.
  lease borrow();
  // The reasons copies could not be had, once each (empty when none).
  std::string take_why_not();

 private:
  host_pool(const std::string& module_path, const eurox::host_settings& settings);
  void give_back(std::unique_ptr<eurox::module_session> own,
                 hostsim::reader_routine routine) noexcept;

  struct idle_host {
    std::unique_ptr<eurox::module_session> session;
    hostsim::reader_routine routine;
  };

  std::string module_path_;
  eurox::host_settings settings_;
  std::unique_ptr<eurox::module_session> shared_;
  hostsim::reader_routine shared_routine_;
  eurox::module_facts facts_;
  std::string euro_sign_utf8_;
  std::mutex mutex_;
  std::vector<idle_host> idle_;
  bool copies_failed_ = false;
  std::string why_not_;
  bool why_not_said_ = false;
};

}  // namespace morvanel_python
