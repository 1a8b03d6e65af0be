// The product path as the host drives it: the built morvanel.so, loaded by
// dlopen into a simulated host whose encoding is WINDOWS-1252, its "@EUROX"
// reader found through the query entry. Built once per process.
//
// Construction also makes one recorded pass over the corpus (recording on),
// which yields the texts the module hands standard_numeric_read and the
// number of host calls each field costs, and one unrecorded pass that counts
// allocations. Recording is off afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"
#include "field/module_path.hpp"

namespace morvanel_bench {

// One call of standard_numeric_read as the module made it.
struct recorded_read {
  std::uint32_t field;   // index in the corpus
  std::uint32_t offset;  // of the text in cleaned_texts
  std::int32_t width;
  std::int32_t length;
  std::int32_t decimals;
  std::uint8_t flags;
};

// The most host service calls of one field, over the whole corpus.
struct calls_per_field {
  std::uint32_t registry_lookups = 0;
  std::uint32_t numeric_reads = 0;
  std::uint32_t all_services = 0;
};

class module_under_test {
 public:
  static module_under_test& get();

  hostsim::host& host() noexcept { return host_; }
  hostsim::reader_routine reader() const noexcept { return reader_; }

  std::string_view cleaned_texts() const noexcept { return cleaned_texts_; }
  const std::vector<recorded_read>& recorded_reads() const noexcept { return reads_; }
  calls_per_field most_calls() const noexcept { return most_calls_; }
  double allocations_per_field() const noexcept { return allocations_per_field_; }

 private:
  module_under_test();
  void record_pass();
  void count_allocations();

  hostsim::host host_;
  hostsim::loaded_module module_;
  hostsim::reader_routine reader_ = nullptr;
  std::string cleaned_texts_;
  std::vector<recorded_read> reads_;
  calls_per_field most_calls_;
  double allocations_per_field_ = 0;
};

}  // namespace morvanel_bench
