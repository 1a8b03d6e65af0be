// One simulated host with the module loaded into it, as the tool runs them:
// the host's encoding and options are set before the module is queried, so
// the euro sign is resolved for them, and report_failure calls go to the
// caller's handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field/module_facts.hpp"
#include "hostsim/host.hpp"
#include "hostsim/module_loader.hpp"

namespace eurox {

inline constexpr char kReaderName[] = "@EUROX";

struct host_settings {
  std::int32_t encoding = hostsim::encoding_id::windows_1252;
  std::vector<std::pair<std::string, std::string>> options;  // name, value
};

// What to do with a report_failure call of the module.
using failure_handler = std::function<void(const hostsim::failure_report&)>;

class module_session {
 public:
  // Throws hostsim::host_error or hostsim::load_error. `library_fd`, when not
  // -1, is a descriptor the library is loaded through (/proc/self/fd/N):
  // kept open, and closed once the library is unloaded, so that no other
  // library is loaded by the same name while this one is.
  module_session(const std::string& module_path, const host_settings& settings,
                 failure_handler on_failure = {}, int library_fd = -1);
  ~module_session();
  module_session(const module_session&) = delete;
  module_session& operator=(const module_session&) = delete;

  hostsim::host& host() noexcept { return *host_; }
  const hostsim::loaded_module& module() const noexcept { return *module_; }

  // The "@EUROX" reader routine after the routine query (which resolves the
  // euro sign). Throws hostsim::load_error when the module does not offer it.
  hostsim::reader_routine eurox_routine() const;
  // The widest field the "@EUROX" reader's definition allows.
  std::size_t eurox_most_width() const;
  // The byte the module takes for the euro sign, as it keeps it in the euro
  // state it shares through the host's registry; set by the routine query,
  // so only after eurox_routine(). Nothing when the module keeps none.
  std::optional<char> euro_char() const;
  // All that the tool's checks take from the module and its host: the widest
  // field, the euro byte and the host's case and class tables. Only after
  // eurox_routine(), as euro_char().
  module_facts facts() const;

 private:
  // Declared first: the host outlives the module that holds its context.
  std::unique_ptr<hostsim::host> host_;
  std::optional<hostsim::loaded_module> module_;
  int library_fd_;

  void close_library_fd() noexcept;
};

}  // namespace eurox
