// What a test may watch and change about a host, apart from what the host
// offers a module: the use marks, calls into slots the host does not fill,
// the recording of service calls, the failure reports kept, scripted results
// of standard_numeric_read and transcode, allocations that fail by count, and
// the context's optional records. Reached through host::controls(); lives as
// long as its host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "hostsim/allocator.hpp"
#include "hostsim/host.hpp"
#include "hostsim/instrumentation.hpp"

namespace hostsim {

// What a test may watch and change about one allocator. A view: it holds
// nothing of its own and is valid as long as the allocator.
class allocator_controls {
 public:
  explicit allocator_controls(allocator& watched) noexcept : allocator_(&watched) {}

  // Failure injection, counted from the call that sets it: fail_nth(1) fails the
  // next allocation only; fail_from(3) lets two succeed and fails every later one.
  void fail_nth(std::uint64_t n) noexcept;
  void fail_from(std::uint64_t n) noexcept;
  void clear_failure_plan() noexcept;

  // New blocks are filled with this byte (default 0xA5), or left as malloc gives them.
  void set_fill(std::optional<std::uint8_t> pattern) noexcept;

  std::uint64_t allocation_count() const noexcept;  // every request, failed ones too
  std::uint64_t failed_count() const noexcept;
  std::size_t live_blocks() const noexcept;
  std::uint64_t live_bytes() const noexcept;
  std::vector<allocation_request> requests() const;  // in order
  void clear_requests() noexcept;

 private:
  allocator* allocator_;
};

class host_controls {
 public:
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

  // report_failure calls, in order.
  std::vector<failure_report> failures() const;
  void clear_failures();

  // Recording of every service call and of each numeric read (off by default).
  void set_recording(bool on) noexcept;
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

  // The host's two allocators: the host allocator of the context, and the
  // registry's own.
  allocator_controls host_allocator() noexcept;
  allocator_controls registry_allocator() noexcept;

  // The host's own memory: registry pages and bindings, the bookkeeping of
  // every block its allocators hand out, and the working memory of
  // conversions (transcode, and upcase_in_place in a multi-byte encoding).
  // Fails by count as an allocator does: fail_own_memory_nth(1) fails the next
  // such allocation only. A service that meets the failure answers
  // out_of_memory and has changed nothing; an allocator yields null.
  void fail_own_memory_nth(std::uint64_t n) noexcept;
  void fail_own_memory_from(std::uint64_t n) noexcept;
  void clear_own_memory_plan() noexcept;
  std::uint64_t own_memory_requests() const noexcept;  // every one, failed ones too

  // Records left out for lack of memory: entries of the call log, numeric
  // reads, misuse records, failure reports, allocation requests.
  std::uint64_t records_lost() const noexcept;

  // The next id the registry issues (from 1 in a new host), so that items land
  // on pages other than the first.
  void set_next_registry_id(std::uint32_t id) noexcept;

  // The context's optional records. On: the field that says "no owner record"
  // is non-null. Off: the encoding description pointer is null.
  void set_no_owner_record(bool absent) noexcept;
  void set_encoding_description_present(bool present) noexcept;

 private:
  friend struct host::impl;
  explicit host_controls(host::impl& state) noexcept : state_(&state) {}

  host::impl* state_;
};

}  // namespace hostsim
