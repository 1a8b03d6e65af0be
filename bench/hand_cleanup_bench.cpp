// The loop a user writes who wants European amounts read quickly and does not
// care about parentheses or exactness: skip the blanks and one euro byte in
// front, take a '-' or '(' as the sign, copy the rest without '.' and blanks,
// turn ',' into '.', and hand it to std::from_chars. Looser than the EUROX
// reader: it takes "1.23,4" as 123.4 and leaves a closing ')' or a '%' unread,
// so such fields count as not accepted.
#include <charconv>

#include "parser_run.hpp"

namespace morvanel_bench {
namespace {

constexpr std::size_t kMostBytes = 64;

bool hand_cleanup(std::string_view field, double& value) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') {
    ++i;
  }
  if (i < field.size() && static_cast<unsigned char>(field[i]) == kEuroSign1252) {
    ++i;
  }
  while (i < field.size() && field[i] == ' ') {
    ++i;
  }
  const bool negative = i < field.size() && (field[i] == '-' || field[i] == '(');
  i += negative ? 1 : 0;

  char plain[kMostBytes];
  std::size_t n = 0;
  for (; i < field.size() && n < kMostBytes; ++i) {
    const char byte = field[i];
    if (byte == '.' || byte == ' ') {
      continue;
    }
    plain[n++] = byte == ',' ? '.' : byte;
  }
  if (n == 0) {
    return false;
  }
  auto [end, error] = std::from_chars(plain, plain + n, value);
  if (negative) {
    value = -value;
  }
  return error == std::errc() && end == plain + n;
}

void hand_cleanup_from_chars(benchmark::State& state) {
  static std::optional<parser_outcome> checked;
  const corpus& fields = bench_corpus();
  run_parser(
      state, fields.size(),
      [&](std::size_t i, double& value) { return hand_cleanup(fields.european_field(i), value); },
      checked);
}

BENCHMARK(hand_cleanup_from_chars)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvanel_bench
