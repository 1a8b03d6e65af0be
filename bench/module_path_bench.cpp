// The product path and what it stands on:
//   eurox_read             every European field through the real morvanel.so
//                          in the simulated host, called as the host calls it;
//   standard_numeric_read  the host's reader alone, on exactly the cleaned
//                          texts the module handed it in a recorded pass;
//   registry_lookup        the host's registry_lookup of the euro state alone,
//                          as the module makes it once per field;
//   from_chars_plain       std::from_chars on the plain form, the floor.
#include <charconv>

#include "hostsim/reader_call.hpp"
#include "module_under_test.hpp"
#include "parser_run.hpp"

namespace morvanel_bench {
namespace {

void eurox_read(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  module_under_test& module = module_under_test::get();
  const corpus& fields = bench_corpus();
  const hostsim::reader_routine reader = module.reader();
  const char* bytes = fields.european_bytes.data();

  hostsim::reader_call_record call{};
  run_parser(
      state, fields.size(),
      [&](std::size_t i, double& value) {
        const field_ref& field = fields.european[i];
        call.input = bytes + field.offset;
        call.width = static_cast<std::int32_t>(field.length);
        call.length = call.width;
        call.result = &value;
        return reader(&call) == 0;
      },
      checked);

  const calls_per_field most = module.most_calls();
  state.counters["allocs_per_field"] = module.allocations_per_field();
  state.counters["max_lookups"] = most.registry_lookups;
  state.counters["max_numeric_reads"] = most.numeric_reads;
  state.counters["max_host_calls"] = most.all_services;
}

// A recorded read cut to what varies from call to call, 8 bytes like the
// floor's field_ref, so that both loops stream the same amount of memory.
struct compact_read {
  std::uint32_t offset;
  std::uint16_t width;
  std::uint16_t length;
};

struct compact_reads {
  std::vector<compact_read> reads;
  std::int32_t decimals = 0;
  std::uint8_t flags = 0;
  const char* problem = nullptr;  // why the reads cannot be replayed one per field
};

const compact_reads& replayable_reads() {
  static const compact_reads prepared = [] {
    compact_reads out;
    const std::vector<recorded_read>& reads = module_under_test::get().recorded_reads();
    if (reads.size() != bench_corpus().size()) {
      out.problem = "the module made other than one numeric read per field";
      return out;
    }
    out.reads.reserve(reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const recorded_read& made = reads[i];
      if (made.field != i) {
        out.problem = "the module made other than one numeric read per field";
        return out;
      }
      if (i == 0) {
        out.decimals = made.decimals;
        out.flags = made.flags;
      } else if (made.decimals != out.decimals || made.flags != out.flags) {
        out.problem = "the module handed on varying decimals or flags";
        return out;
      }
      out.reads.push_back({made.offset, static_cast<std::uint16_t>(made.width),
                           static_cast<std::uint16_t>(made.length)});
    }
    return out;
  }();
  return prepared;
}

void standard_numeric_read(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  module_under_test& module = module_under_test::get();
  const compact_reads& replay = replayable_reads();
  if (replay.problem != nullptr) {
    state.SkipWithError(replay.problem);
    return;
  }
  const hostsim::standard_numeric_read_fn read = module.host().services().standard_numeric_read;
  const char* texts = module.cleaned_texts().data();

  hostsim::reader_call_record call{};
  call.decimals = replay.decimals;
  call.flags = replay.flags;
  run_parser(
      state, replay.reads.size(),
      [&](std::size_t i, double& value) {
        const compact_read& made = replay.reads[i];
        call.input = texts + made.offset;
        call.width = made.width;
        call.length = made.length;
        call.result = &value;
        return read(&call) == 0;
      },
      checked, compare_to::floor_magnitude);
}

// The one registry lookup the module makes per field, alone: what the euro
// state costs the product path before the module does anything of its own.
void registry_lookup(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  module_under_test& module = module_under_test::get();
  const hostsim::registry_lookup_fn lookup = module.host().services().registry_lookup;
  void* registry = module.host().registry().handle();
  const std::vector<double>& expected = floor_values();
  run_parser(
      state, bench_corpus().size(),
      [&](std::size_t i, double& value) {
        std::uint32_t id = 0;
        void* directory = nullptr;
        const bool found = lookup(registry, 0, "__FMT_TAVELNOR", 14, &id, &directory) == 0;
        value = expected[i];  // nothing is read: counted as the floor's value
        return found;
      },
      checked);
}

void from_chars_plain(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  const corpus& fields = bench_corpus();
  const char* bytes = fields.plain_bytes.data();
  run_parser(
      state, fields.size(),
      [&](std::size_t i, double& value) {
        const field_ref& field = fields.plain[i];
        const char* first = bytes + field.offset;
        const char* last = first + field.length;
        auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last;
      },
      checked);
}

BENCHMARK(eurox_read)->Unit(benchmark::kMillisecond);
BENCHMARK(standard_numeric_read)->Unit(benchmark::kMillisecond);
BENCHMARK(registry_lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(from_chars_plain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvanel_bench
