// The tool's conversion of input text into the host's encoding, with its
// lookup tables and without them (the host's own conversion per field), on
// the corpus fields: whether the tables are worth keeping.
//   convert_utf8_with_table     UTF-8 into WINDOWS-1252, the tool's default
//   convert_utf8_by_host        the same, the host's conversion, kept open, per field
//   convert_1252_with_table     WINDOWS-1252 into ISO-8859-15
//   convert_1252_by_host        the same, the host's conversion, kept open, per field
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "hostsim/encodings.hpp"
#include "input/encoding_converter.hpp"
#include "parser_run.hpp"

namespace morvanel_bench {
namespace {

// The corpus fields in `encoding`: its own bytes, or their UTF-8 form.
const std::vector<std::string>& fields_in(std::int32_t encoding) {
  static const std::vector<std::string> utf8 = [] {
    std::vector<std::string> out;
    const corpus& source = bench_corpus();
    for (std::size_t i = 0; i < source.size(); ++i) {
      append_as_utf8(out.emplace_back(), source.european_field(i));
    }
    return out;
  }();
  static const std::vector<std::string> windows_1252 = [] {
    std::vector<std::string> out;
    const corpus& source = bench_corpus();
    for (std::size_t i = 0; i < source.size(); ++i) {
      out.emplace_back(source.european_field(i));
    }
    return out;
  }();
  return encoding == hostsim::encoding_id::utf_8 ? utf8 : windows_1252;
}

void report_fields(benchmark::State& state, std::size_t count) {
  state.counters["fields"] = static_cast<double>(count);
  state.counters["ns_per_field"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void with_table(benchmark::State& state, std::int32_t from, std::int32_t to) {
  const std::vector<std::string>& fields = fields_in(from);
  eurox::encoding_converter converter(hostsim::find_encoding(from)->name,
                                      hostsim::find_encoding(to)->name);
  for (auto _ : state) {
    for (const std::string& field : fields) {
      const eurox::encoding_converter::result r = converter.convert(field);
      if (r.status != hostsim::status_code::ok) {
        std::abort();  // every corpus field has a form in the host's encoding
      }
      benchmark::DoNotOptimize(r.text.data());
    }
  }
  report_fields(state, fields.size());
}

void by_host(benchmark::State& state, std::int32_t from, std::int32_t to) {
  const std::vector<std::string>& fields = fields_in(from);
  hostsim::text_conversion conversion(*hostsim::find_encoding(from), *hostsim::find_encoding(to));
  std::string out(256, '\0');
  for (auto _ : state) {
    for (const std::string& field : fields) {
      std::size_t written = 0;
      if (conversion.convert(field.data(), field.size(), out.data(), out.size(), &written) !=
          hostsim::status_code::ok) {
        std::abort();
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  report_fields(state, fields.size());
}

void convert_utf8_with_table(benchmark::State& state) {
  with_table(state, hostsim::encoding_id::utf_8, hostsim::encoding_id::windows_1252);
}
void convert_utf8_by_host(benchmark::State& state) {
  by_host(state, hostsim::encoding_id::utf_8, hostsim::encoding_id::windows_1252);
}
void convert_1252_with_table(benchmark::State& state) {
  with_table(state, hostsim::encoding_id::windows_1252, hostsim::encoding_id::iso_8859_15);
}
void convert_1252_by_host(benchmark::State& state) {
  by_host(state, hostsim::encoding_id::windows_1252, hostsim::encoding_id::iso_8859_15);
}

BENCHMARK(convert_utf8_with_table)->Unit(benchmark::kMillisecond);
BENCHMARK(convert_utf8_by_host)->Unit(benchmark::kMillisecond);
BENCHMARK(convert_1252_with_table)->Unit(benchmark::kMillisecond);
BENCHMARK(convert_1252_by_host)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvanel_bench
