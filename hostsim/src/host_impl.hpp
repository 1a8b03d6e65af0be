// The state behind a hostsim::host, and the services as member routines, one
// per row of HOSTSIM_SERVICES. The entry routines in the tables forward to these.
//
// No exception may reach a module: the entry routines turn one that leaves a
// member routine into a status (std::bad_alloc: out_of_memory). A member
// therefore throws only before it has changed anything; after that, what
// may still fail for lack of memory (its recording) is left out and counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "call_recorder.hpp"
#include "context_layout.hpp"
#include "encoding_tables.hpp"
#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/reader_call.hpp"
#include "inner_access.hpp"
#include "own_memory.hpp"
#include "standard_numeric_core.hpp"

namespace hostsim {

struct host::impl final : call_recorder {
  int index = -1;  // in the pool of hosts (host_pool.hpp)

  layout::context_image context{};
  void* directory[kServiceTableCount] = {};
  void* offered[kOfferedTables.size()][kServiceTableSlots] = {};
  void* table_not_offered[kServiceTableSlots] = {};  // every table the host does not offer
  std::uint8_t use_marks[kServiceTableCount] = {};
  service_routines routines{};

  layout::owner_record_image owner{};
  own_memory memory;  // before the registry and the allocator, which ask it
  hostsim::registry registry;
  allocator host_allocator{"host_allocator"};

  const hostsim::encoding* current = nullptr;
  encoding_tables tables{};
  layout::encoding_description_image description{};
  layout::locale_record_image locale{};
  bool description_present = true;

  mutable std::mutex option_mutex;
  std::map<std::string, std::string, std::less<>> options;

  using failure_callback_fn = std::function<void(const failure_report&)>;
  mutable std::mutex failure_mutex;
  std::vector<failure_report> failures;
  // Shared, so that report_failure takes it without copying the function.
  std::shared_ptr<const failure_callback_fn> failure_callback;

  // Test controls and their state; the hot paths read the switches directly.
  host_controls controls{*this};

  std::atomic<std::uint64_t> records_lost{0};  // kept nowhere for lack of memory

  std::atomic<std::uint64_t> misuse_count{0};
  mutable std::mutex misuse_mutex;
  std::vector<misuse_record> misuses;

  // Hot-path switches: when both are off, numeric reads and lookups take no lock.
  std::atomic<bool> recording_on{false};
  std::atomic<bool> numeric_scripted{false};
  mutable std::mutex log_mutex;
  std::vector<service_call> log;
  std::vector<numeric_read_record> numeric_reads;
  std::uint32_t refusals_left = 0;
  status refusal_code = 0;
  std::function<status(std::string_view)> numeric_filter;
  std::optional<std::uint64_t> numeric_value;  // stored in place of what was read

  bool numeric_script_active() const noexcept {
    return refusals_left > 0 || numeric_filter || numeric_value;
  }

  mutable std::mutex transcode_mutex;
  std::optional<transcode_script> transcode_plan;

  impl();
  void install_encoding(const hostsim::encoding& e);
  void refresh_encoding_pointer() noexcept;

  bool numeric_instrumented() const noexcept {
    return recording_on.load(std::memory_order_relaxed) ||
           numeric_scripted.load(std::memory_order_relaxed);
  }
  bool recording() const noexcept override { return recording_on.load(std::memory_order_relaxed); }
  void record(service_call call) noexcept override;
  void note_record_lost() noexcept override {
    records_lost.fetch_add(1, std::memory_order_relaxed);
  }
  void note_misuse(int table, int slot) noexcept;

  // What a recording shows of a call to service `s`.
  void record(service s, std::string_view text, std::initializer_list<std::int64_t> values,
              std::uint64_t result) noexcept;

  // A service's answer when its own allocation failed.
  status short_of_memory() noexcept {
    memory.note_shortfall();
    return status_code::out_of_memory;
  }

#define HOSTSIM_SERVICE_MEMBER(name, table, slot, result, parameters, arguments, recorded) \
  result name parameters;
  HOSTSIM_SERVICES(HOSTSIM_SERVICE_MEMBER)
#undef HOSTSIM_SERVICE_MEMBER

  // The lookup without its recording: checks, key search, the two outputs.
  // Safe for concurrent callers: reads the bindings, writes only the outputs.
  status look_up_key(void* handle, const char* key, std::int32_t key_length, std::uint32_t* id,
                     void** directory_out) noexcept {
    const registry::impl& bindings = detail::inner_access::of(registry);
    if (handle != &bindings.image) {
      return status_code::foreign_registry;
    }
    if (key_length < 0 || (key == nullptr && key_length > 0) || id == nullptr ||
        directory_out == nullptr) {
      return status_code::bad_argument;
    }
    const std::uint32_t* bound =
        bindings.find(std::string_view(key, static_cast<std::size_t>(key_length)));
    if (bound == nullptr) {
      return status_code::key_not_bound;
    }
    *id = *bound;
    *directory_out = bindings.directory.get();
    return status_code::ok;
  }

  // The numeric read with recording and scripts, and the lookup with recording.
  status standard_numeric_read_scripted(void* call);
  status registry_lookup_recorded(void* registry, std::int32_t zero, const char* key,
                                  std::int32_t key_length, std::uint32_t* id,
                                  void** directory_out) noexcept;

 private:
  status transcode_scripted(const transcode_script& plan, void* destination,
                            std::int32_t* destination_length) noexcept;
  status transcode_converted(const void* source, std::int32_t source_length,
                             std::int32_t source_encoding, void* destination,
                             std::int32_t* destination_length,
                             std::int32_t destination_encoding) noexcept;
};

// The two hot paths, inline so that their entry routines run them in full: the
// unrecorded, unscripted numeric read calls nothing but from_chars, the
// unrecorded lookup nothing but the key search.
inline status host::impl::standard_numeric_read(void* call) {
  if (call == nullptr) {
    return status_code::bad_argument;
  }
  if (numeric_instrumented()) {
    return standard_numeric_read_scripted(call);
  }
  const auto* record = static_cast<const unsigned char*>(call);
  std::int32_t width;
  std::int32_t decimals;
  const char* input;
  void* result;
  std::memcpy(&width, record + offsetof(reader_call_record, width), sizeof width);
  std::memcpy(&decimals, record + offsetof(reader_call_record, decimals), sizeof decimals);
  std::memcpy(&input, record + offsetof(reader_call_record, input), sizeof input);
  std::memcpy(&result, record + offsetof(reader_call_record, result), sizeof result);
  return detail::read_number(input, width, decimals, result);
}

inline status host::impl::registry_lookup(void* handle, std::int32_t zero, const char* key,
                                          std::int32_t key_length, std::uint32_t* id,
                                          void** directory_out) {
  if (recording()) {
    return registry_lookup_recorded(handle, zero, key, key_length, id, directory_out);
  }
  return look_up_key(handle, key, key_length, id, directory_out);
}

}  // namespace hostsim
