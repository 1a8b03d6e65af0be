// A simulated host: the host_context memory image, its service tables, the
// registry, the allocators, the current encoding with its tables, options and
// failure reports. Hand context() to a module's mcn_main.
//
// Up to kMaxHosts hosts (services.hpp) may exist at once; each has its own set
// of service routines, so calls always reach the host whose context the
// module holds.
//
// What a host offers stands here; what a test may watch or change about it
// (recording, misuse, the failure reports kept, scripted results, allocation
// failures, the optional records of the context) is host_controls, reached
// through controls().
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
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/allocator.hpp"
#include "hostsim/encodings.hpp"
#include "hostsim/registry.hpp"
#include "hostsim/services.hpp"
#include "hostsim/status.hpp"

namespace hostsim {

class host_controls;

// One report_failure call.
struct failure_report {
  std::int32_t code;
  std::int32_t detail;
};

class host_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A host operation that could not be done for lack of memory. What a program
// calls on the host (its constructor, its settings, loading a module and
// reading what the module hands out) throws this or std::bad_alloc itself.
// Nothing is thrown at a module: a service that the module calls answers
// status_code::out_of_memory instead, and an allocator a null block.
class out_of_memory_error : public std::bad_alloc {
 public:
  // `what` is a literal: making the message must need no memory.
  explicit out_of_memory_error(const char* what) noexcept : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;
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

  // Options for get_option; names are matched exactly. A value handed out stays
  // valid until that option is set again or cleared.
  void set_option(std::string_view name, std::string_view value);
  void clear_option(std::string_view name);

  // Run for each report_failure call, as the host shows it to its user. It runs
  // inside the module's call: what it throws is not passed on to the module
  // (std::bad_alloc counts as the host running out of memory).
  void on_failure(std::function<void(const failure_report&)> callback);

  // How often the host's own memory ran out inside a call from a module: a
  // service answered out_of_memory, or an allocator gave the module no block
  // although the module's request was one it would serve. A program compares
  // it before and after calling into a module.
  std::uint64_t out_of_memory_count() const noexcept;

  hostsim::registry& registry() noexcept;
  allocator& host_allocator() noexcept;

  // What tests may watch and change.
  host_controls& controls() noexcept;
  const host_controls& controls() const noexcept;

  struct impl;  // the host's state, known only inside hostsim

 private:
  std::unique_ptr<impl> impl_;
};

}  // namespace hostsim
