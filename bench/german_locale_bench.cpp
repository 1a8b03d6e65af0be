// The standard library's own locale-aware readers with a German locale:
//   num_get_de_DE   std::num_get<char> of a de_DE std::locale, called on the
//                   field's bytes directly (no stream per field);
//   strtod_l_de_DE  strtod_l with a newlocale de_DE.
// Both read the UTF-8 form of the fields, prepared before timing. When no
// German locale is installed both are skipped with that message; the C.UTF-8
// locale has no German separators and is not used in its place.
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

#include "parser_run.hpp"

namespace morvanel_bench {
namespace {

constexpr const char* kGermanNames[] = {"de_DE.UTF-8",       "de_DE.utf8",       "de_DE@euro",
                                        "de_DE.ISO-8859-15", "de_DE.ISO-8859-1", "de_DE"};

// The first German locale the C library knows, or an empty name.
std::string german_locale_name() {
  for (const char* name : kGermanNames) {
    if (locale_t probe = newlocale(LC_NUMERIC_MASK, name, locale_t{}); probe != locale_t{}) {
      freelocale(probe);
      return name;
    }
  }
  return {};
}

// The UTF-8 form of every field, each followed by a NUL for strtod_l.
struct utf8_fields {
  std::string bytes;
  std::vector<field_ref> fields;
};

const utf8_fields& utf8_corpus() {
  static const utf8_fields prepared = [] {
    const corpus& source = bench_corpus();
    utf8_fields out;
    out.fields.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
      const auto offset = static_cast<std::uint32_t>(out.bytes.size());
      append_as_utf8(out.bytes, source.european_field(i));
      out.fields.push_back({offset, static_cast<std::uint32_t>(out.bytes.size() - offset)});
      out.bytes += '\0';
    }
    return out;
  }();
  return prepared;
}

const std::string kSkipNote =
    "no German locale installed (tried de_DE.UTF-8, de_DE.utf8, de_DE@euro, de_DE.ISO-8859-15, "
    "de_DE.ISO-8859-1, de_DE)";

// num_get over plain pointers; the locale's own facet reads stream buffers.
class pointer_num_get final : public std::num_get<char, const char*> {
 public:
  pointer_num_get() : std::num_get<char, const char*>(1) {}
};

void num_get_de_DE(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  const std::string name = german_locale_name();
  if (name.empty()) {
    state.SkipWithError(kSkipNote.c_str());
    return;
  }
  std::istringstream format;
  format.imbue(std::locale(name));
  const pointer_num_get reader;
  const utf8_fields& prepared = utf8_corpus();
  const char* bytes = prepared.bytes.data();
  run_parser(
      state, prepared.fields.size(),
      [&](std::size_t i, double& value) {
        const field_ref& field = prepared.fields[i];
        const char* first = bytes + field.offset;
        const char* last = first + field.length;
        std::ios_base::iostate error = std::ios_base::goodbit;
        const char* end = reader.get(first, last, format, error, value);
        return (error & std::ios_base::failbit) == 0 && end == last;
      },
      checked);
}

void strtod_l_de_DE(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  const std::string name = german_locale_name();
  if (name.empty()) {
    state.SkipWithError(kSkipNote.c_str());
    return;
  }
  locale_t german = newlocale(LC_NUMERIC_MASK, name.c_str(), locale_t{});
  const utf8_fields& prepared = utf8_corpus();
  const char* bytes = prepared.bytes.data();
  run_parser(
      state, prepared.fields.size(),
      [&](std::size_t i, double& value) {
        const field_ref& field = prepared.fields[i];
        const char* first = bytes + field.offset;
        char* end = nullptr;
        errno = 0;
        value = strtod_l(first, &end, german);
        return field.length > 0 && end == first + field.length && errno == 0;
      },
      checked);
  freelocale(german);
}

BENCHMARK(num_get_de_DE)->Unit(benchmark::kMillisecond);
BENCHMARK(strtod_l_de_DE)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvanel_bench
