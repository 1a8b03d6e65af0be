// The corpus and the floor's values, shared by every benchmark of the binary.
#include <charconv>
#include <cstdlib>
#include <string>

#include "parser_run.hpp"

namespace morvanel_bench {
namespace {

std::uint64_t environment_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') {
    return fallback;
  }
  std::uint64_t value = 0;
  const std::string_view view(text);
  auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  return error == std::errc() && end == view.data() + view.size() ? value : fallback;
}

}  // namespace

const corpus& bench_corpus() {
  static const corpus fields =
      make_corpus(environment_number("MORVANEL_BENCH_FIELDS", kDefaultFieldCount),
                  environment_number("MORVANEL_BENCH_SEED", kDefaultSeed));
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
