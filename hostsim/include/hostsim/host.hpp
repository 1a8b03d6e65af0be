// A simulated host: the host_context memory image, its service tables, the
// registry, the allocators, the current encoding with its tables, options and
// failure reports. Hand context() to a module's mcn_main.
//
// Up to kMaxHosts hosts may exist at once; each has its own set of service
// routines, so calls always reach the host whose context the module holds.
//
// Thread safety: standard_numeric_read and registry_lookup may be called from
// several threads at once while recording and numeric-read scripts are off.
// Everything else, including changes to the host's settings, expects one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/allocator.hpp"
#include "hostsim/encodings.hpp"
#include "hostsim/instrumentation.hpp"
#include "hostsim/registry.hpp"
#include "hostsim/services.hpp"
#include "hostsim/status.hpp"

namespace hostsim {

inline constexpr int kMaxHosts = 16;

class host_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class host {
 public:
  // Throws host_error when all kMaxHosts are taken or the encoding is unknown.
  explicit host(std::int32_t encoding = encoding_id::windows_1252);
  ~host();
  host(const host&) = delete;
  host& operator=(const host&) = delete;

  // The host_context record, for mcn_main.
  void* context() noexcept;
  // The routines in this host's tables, for calling services as a module does.
  const service_routines& services() const noexcept;
  // Raw entry of the directory (what a module would call at table, slot).
  void* service_entry(int table, int slot) const noexcept;

  // Current encoding; changing it recomputes the upper-case map, the class
  // table and the encoding description. Throws host_error for an unknown id.
  void set_encoding(std::int32_t id);
  std::int32_t encoding() const noexcept;
  std::span<const std::uint8_t, 256> upcase_map() const noexcept;
  std::span<const std::uint8_t, 256> class_table() const noexcept;  // 0x01 upper, 0x02 lower
  // Off: the context's encoding description pointer is null.
  void set_encoding_description_present(bool present) noexcept;

  // Options for get_option; names are matched exactly. A value handed out stays
  // valid until that option is set again or cleared.
  void set_option(std::string_view name, std::string_view value);
  void clear_option(std::string_view name);
  void clear_options();

  // report_failure calls, in order, and an optional callback run for each.
  std::vector<failure_report> failures() const;
  void clear_failures();
  void on_failure(std::function<void(const failure_report&)> callback);

  hostsim::registry& registry() noexcept;
  allocator& host_allocator() noexcept;

  // On: the context's field that says "no owner record" is non-null.
  void set_no_owner_record(bool absent) noexcept;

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

  struct impl;
  impl& internals() noexcept { return *impl_; }

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace hostsim
