// What every parser benchmark shares: the corpus, the floor's values, one
// checking pass outside the timed loop, the timed loop itself and the
// counters it reports.
//
// A parser is a callable bool(std::size_t field, double& value): true when it
// accepted the whole field and stored a value.
//
// Counters (medians in the aggregates):
//   fields       fields read per iteration
//   accepted     fraction of the fields the parser accepted
//   identical    fraction of the accepted fields whose value is bit-identical
//                to std::from_chars on the plain form (1 when every one is)
//   ns_per_field time per field (the console shows it as a duration)
#pragma once

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "corpus.hpp"

namespace morvanel_bench {

// The corpus all benchmarks read, built once. MORVANEL_BENCH_FIELDS in the
// environment sets its size (default one million), MORVANEL_BENCH_SEED its seed.
const corpus& bench_corpus();

// std::from_chars on every plain field, built once.
const std::vector<double>& floor_values();

struct parser_outcome {
  double accepted = 0;
  double identical = 0;
};

// Which value the parser is held to: the floor's, or its magnitude for a
// parser that reads the text without its sign.
enum class compare_to { floor, floor_magnitude };

template <typename Parser>
parser_outcome check_parser(std::size_t count, Parser& parse, compare_to reference) {
  const std::vector<double>& expected = floor_values();
  std::size_t accepted = 0;
  std::size_t identical = 0;
  for (std::size_t i = 0; i < count; ++i) {
    double value = 0;
    if (!parse(i, value)) {
      continue;
    }
    ++accepted;
    double want = expected[i];
    if (reference == compare_to::floor_magnitude && std::signbit(want)) {
      want = -want;
    }
    if (std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(want)) {
      ++identical;
    }
  }
  parser_outcome outcome;
  outcome.accepted = count == 0 ? 0 : double(accepted) / double(count);
  outcome.identical = accepted == 0 ? 0 : double(identical) / double(accepted);
  return outcome;
}

// Times `parse` over fields 0 .. count - 1 per iteration. The check runs the
// first time only (the outcome is kept in `checked`), never inside the loop.
template <typename Parser>
void run_parser(benchmark::State& state, std::size_t count, Parser parse,
                std::optional<parser_outcome>& checked, compare_to reference = compare_to::floor) {
  if (!checked) {
    checked = check_parser(count, parse, reference);
  }
  std::uint64_t sink = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      double value = 0;
      if (parse(i, value)) {
        sink += std::bit_cast<std::uint64_t>(value);
      }
    }
    benchmark::DoNotOptimize(sink);
  }
  const auto fields = static_cast<double>(count);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(count));
  state.counters["fields"] = fields;
  state.counters["accepted"] = checked->accepted;
  state.counters["identical"] = checked->identical;
  state.counters["ns_per_field"] = benchmark::Counter(
      fields, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace morvanel_bench
