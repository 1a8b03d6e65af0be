// The corpus and the floor's values, shared by every benchmark of the binary.
#include <charconv>
#include <cstdlib>
#include <string>

#include "parser_run.hpp"
#include "whole_number.hpp"

namespace morvanel_bench {

const corpus& bench_corpus() {
  static const corpus fields =
      make_corpus(whole_number_or(std::getenv("MORVANEL_BENCH_FIELDS"), kDefaultFieldCount),
                  whole_number_or(std::getenv("MORVANEL_BENCH_SEED"), kDefaultSeed));
  return fields;
}

const std::vector<double>& floor_values() {
  static const std::vector<double> values = [] {
    const corpus& fields = bench_corpus();
    std::vector<double> out(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string_view text = fields.plain_field(i);
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out[i]);
      if (error != std::errc() || end != text.data() + text.size()) {
        std::abort();  // the generator wrote a plain form from_chars does not read
      }
    }
    return out;
  }();
  return values;
}

}  // namespace morvanel_bench
