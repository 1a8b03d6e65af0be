// What a C++ user would reach for: ICU's NumberFormat for de_DE, once as
// created (default) and once lenient. The WINDOWS-1252 fields are converted
// to UnicodeString once, before timing; the timed loop is parse and getDouble.
// A field counts as accepted when the parse succeeds and consumes all of it.
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

#include <memory>

#include "parser_run.hpp"

namespace morvanel_bench {
namespace {

const std::vector<icu::UnicodeString>& unicode_fields() {
  static const std::vector<icu::UnicodeString> texts = [] {
    const corpus& fields = bench_corpus();
    std::vector<icu::UnicodeString> out;
    out.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string_view field = fields.european_field(i);
      out.emplace_back(field.data(), static_cast<std::int32_t>(field.size()), "windows-1252");
    }
    return out;
  }();
  return texts;
}

void icu_number_format(benchmark::State& state, bool lenient,
                       std::optional<parser_outcome>& checked) {
  UErrorCode created = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(icu::Locale("de", "DE"), created));
  if (U_FAILURE(created) || !format) {
    state.SkipWithError("ICU has no number format for de_DE");
    return;
  }
  format->setLenient(lenient);
  const std::vector<icu::UnicodeString>& texts = unicode_fields();
  run_parser(
      state, texts.size(),
      [&](std::size_t i, double& value) {
        icu::Formattable parsed;
        icu::ParsePosition position(0);
        format->parse(texts[i], parsed, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != texts[i].length()) {
          return false;
        }
        UErrorCode converted = U_ZERO_ERROR;
        value = parsed.getDouble(converted);
        return U_SUCCESS(converted) != 0;
      },
      checked);
}

void icu_lenient(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  icu_number_format(state, true, checked);
}

void icu_default(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  icu_number_format(state, false, checked);
}

BENCHMARK(icu_lenient)->Unit(benchmark::kMillisecond);
BENCHMARK(icu_default)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvanel_bench
