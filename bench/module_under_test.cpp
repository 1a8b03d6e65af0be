/*
 * Loads the module on the first get() and measures it before handing it out. The constructor makes
 * two passes over the corpus: the first logs host calls and gathers the texts and reads, the
 * second counts allocations. The order matters, because recording must be off again before
 * allocations are counted.
 */
#include "module_under_test.hpp"

#include <algorithm>
#include <stdexcept>

#include "allocation_counter.hpp"
#include "parser_run.hpp"

namespace morvanel_bench {
namespace {

hostsim::reader_routine find_eurox(const hostsim::loaded_module& module) {
  auto entry = module.find_reader("@EUROX");
  if (!entry || entry->routine == nullptr) {
    throw std::runtime_error("the module offers no @EUROX reader");
  }
  return entry->routine;
}

}  // namespace

module_under_test& module_under_test::get() {
  // If construction throws, the static stays uninitialised and the next get() tries again.
  static module_under_test instance;
  return instance;
}

// Members initialise in declaration order: host_ first, as open needs it, then module_, which
// find_eurox searches.
module_under_test::module_under_test()
    : host_(hostsim::encoding_id::windows_1252),
      module_(hostsim::loaded_module::open(eurox::find_module(std::nullopt).path, host_)),
      reader_(find_eurox(module_)) {
  record_pass();
  count_allocations();
}

void module_under_test::record_pass() {
  const corpus& fields = bench_corpus();
  hostsim::reader_call_builder call;
  host_.controls().set_recording(true);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    host_.controls().clear_call_log();
    call.set_field(fields.european_field(i));
    call.call(reader_);

    calls_per_field calls;
    for (const hostsim::service_call& logged : host_.controls().call_log()) {
      ++calls.all_services;
      if (logged.name == "registry_lookup") {
        ++calls.registry_lookups;
      } else if (logged.name == "standard_numeric_read") {
        ++calls.numeric_reads;
      }
    }
    // Each maximum is taken on its own, so the three may come from different fields.
    most_calls_.registry_lookups = std::max(most_calls_.registry_lookups, calls.registry_lookups);
    most_calls_.numeric_reads = std::max(most_calls_.numeric_reads, calls.numeric_reads);
    most_calls_.all_services = std::max(most_calls_.all_services, calls.all_services);

    for (const hostsim::numeric_read_record& read : host_.controls().numeric_reads()) {
      const hostsim::reader_call_record record = hostsim::decode_reader_call(read.call);
      // The offset is the size before the text is appended: texts of 5 and 7 bytes start at 0 and
      // 5.
      reads_.push_back({static_cast<std::uint32_t>(i),
                        static_cast<std::uint32_t>(cleaned_texts_.size()), record.width,
                        record.length, record.decimals, record.flags});
      cleaned_texts_ += read.text;
    }
  }
  host_.controls().set_recording(false);
  host_.controls().clear_call_log();
}

void module_under_test::count_allocations() {
  const corpus& fields = bench_corpus();
  hostsim::reader_call_builder call;
  // Read after the corpus and builder exist, so building them is not counted.
  const std::uint64_t before = allocations_so_far();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    call.set_field(fields.european_field(i));
    call.call(reader_);
  }
  const std::uint64_t made = allocations_so_far() - before;
  allocations_per_field_ = fields.size() == 0 ? 0 : double(made) / double(fields.size());
}

}  // namespace morvanel_bench
