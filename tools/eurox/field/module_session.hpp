// One simulated host with the module loaded into it, as the tool runs them:
// the host's encoding and options are set before the module is queried, so
// the euro sign is resolved for them, and report_failure calls appear on
// standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/module_loader.hpp"

namespace eurox {

inline constexpr char kReaderName[] = "@EUROX";

struct host_settings {
  std::int32_t encoding = hostsim::encoding_id::windows_1252;
  std::vector<std::pair<std::string, std::string>> options;  // name, value
};

class module_session {
 public:
  // Throws hostsim::host_error or hostsim::load_error.
  module_session(const std::string& module_path, const host_settings& settings);

  hostsim::host& host() noexcept { return *host_; }
  const hostsim::loaded_module& module() const noexcept { return *module_; }

  // The "@EUROX" reader routine after the routine query (which resolves the
  // euro sign). Throws hostsim::load_error when the module does not offer it.
  hostsim::reader_routine eurox_routine() const;
  // The widest field the "@EUROX" reader's definition allows.
  std::size_t eurox_most_width() const;

 private:
  // Declared first: the host outlives the module that holds its context.
  std::unique_ptr<hostsim::host> host_;
  std::optional<hostsim::loaded_module> module_;
};

}  // namespace eurox
