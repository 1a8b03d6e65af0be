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

// The German locale's name; empty, with the benchmark skipped, when there is none.
std::string german_locale_or_skip(benchmark::State& state) {
  std::string name = german_locale_name();
  if (name.empty()) {
    state.SkipWithError(kSkipNote.c_str());
  }
  return name;
}

// Times read(first, length, value) over the UTF-8 fields; each field's text
// is followed by a NUL.
template <typename Read>
void run_on_utf8_fields(benchmark::State& state, std::optional<parser_outcome>& checked,
                        Read read) {
  const utf8_fields& prepared = utf8_corpus();
  run_parser(
      state, prepared.fields.size(),
      [&](std::size_t i, double& value) {
        const field_ref& field = prepared.fields[i];
        return read(prepared.bytes.data() + field.offset, field.length, value);
      },
      checked);
}

void num_get_de_DE(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  const std::string name = german_locale_or_skip(state);
  if (name.empty()) {
    return;
  }
  std::istringstream format;
  format.imbue(std::locale(name));
  const pointer_num_get reader;
  run_on_utf8_fields(state, checked, [&](const char* first, std::size_t length, double& value) {
    const char* last = first + length;
    std::ios_base::iostate error = std::ios_base::goodbit;
    const char* end = reader.get(first, last, format, error, value);
    return (error & std::ios_base::failbit) == 0 && end == last;
  });
}

void strtod_l_de_DE(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  const std::string name = german_locale_or_skip(state);
  if (name.empty()) {
    return;
  }
  locale_t german = newlocale(LC_NUMERIC_MASK, name.c_str(), locale_t{});
  run_on_utf8_fields(state, checked, [&](const char* first, std::size_t length, double& value) {
    char* end = nullptr;
    errno = 0;
    value = strtod_l(first, &end, german);
    return length > 0 && end == first + length && errno == 0;
  });
  freelocale(german);
}

BENCHMARK(num_get_de_DE)->Unit(benchmark::kMillisecond);
BENCHMARK(strtod_l_de_DE)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvanel_bench
