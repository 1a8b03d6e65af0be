// What a test may watch and change about a host, apart from what the host
// offers a module: the use marks, calls into slots the host does not fill,
// the recording of service calls, and scripted results of standard_numeric_read
// and transcode. Reached through host::controls(); lives as long as its host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "hostsim/host.hpp"
#include "hostsim/instrumentation.hpp"

namespace hostsim {

class host_controls {
 public:
  explicit host_controls(host::impl& state) noexcept : state_(&state) {}
  host_controls(const host_controls&) = delete;
  host_controls& operator=(const host_controls&) = delete;

  // Use marks as modules write them, one byte per table.
  std::array<std::uint8_t, kServiceTableCount> use_marks() const noexcept;
  bool table_used(int table) const noexcept;
  void clear_use_marks() noexcept;

  // Calls into slots the host does not fill. Tests expect a count of 0.
  std::uint64_t misuse_count() const noexcept;
  std::vector<misuse_record> misuses() const;
  void clear_misuses();

  // Recording of every service call and of each numeric read (off by default).
  void set_recording(bool on) noexcept;
  bool recording() const noexcept;
  std::vector<service_call> call_log() const;
  std::vector<numeric_read_record> numeric_reads() const;
  void clear_call_log();

  // Numeric-read scripts: refuse the next `count` calls with `code`, and/or a
  // predicate on the text that returns a refusal code (0 lets the call through).
  void refuse_numeric_reads(std::uint32_t count, status code);
  void set_numeric_read_filter(std::function<status(std::string_view text)> filter);
  void clear_numeric_read_script();
  // Every accepted read stores these bits in place of the value read (nullopt: off),
  // so a reader can be shown infinities and NaNs.
  void script_numeric_value(std::optional<std::uint64_t> bits);

  // Replaces every transcode call with the script until cleared (nullopt).
  void script_transcode(std::optional<transcode_script> script);

 private:
  host::impl* state_;
};

}  // namespace hostsim
