// read_fields: reads COUNT corpus fields once each through the real module in
// the simulated host (WINDOWS-1252, recording off), and nothing else. Small
// and fixed, so an instruction count under callgrind divides cleanly:
//
//   valgrind --tool=callgrind --toggle-collect='morvanel::eurox_read*' read_fields 100000
//
// Prints the fields read and how many were accepted with the plain form's value.
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corpus.hpp"
#include "field/module_path.hpp"
#include "hostsim/host.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"

int main(int argc, char** argv) {
  std::size_t count = 100'000;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), count);
    if (error != std::errc() || end != arg.data() + arg.size()) {
      std::fputs("usage: read_fields [COUNT]\n", stderr);
      return 2;
    }
  }
  const morvanel_bench::corpus fields = morvanel_bench::make_corpus(count);

  hostsim::host host(hostsim::encoding_id::windows_1252);
  const hostsim::loaded_module module =
      hostsim::loaded_module::open(eurox::find_module(std::nullopt).path, host);
  const auto entry = module.find_reader("@EUROX");
  if (!entry) {
    std::fputs("read_fields: the module offers no @EUROX reader\n", stderr);
    return 1;
  }

  std::size_t exact = 0;
  hostsim::reader_call_record call{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view field = fields.european_field(i);
    double value = 0;
    call.input = field.data();
    call.width = static_cast<std::int32_t>(field.size());
    call.length = call.width;
    call.result = &value;
    const hostsim::status code = entry->routine(&call);

    // strtod, not from_chars, so that a count inside from_chars sees the host's calls only;
    // both are correctly rounded.
    const std::string plain(fields.plain_field(i));
    const double expected = std::strtod(plain.c_str(), nullptr);
    if (code == 0 &&
        std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected)) {
      ++exact;
    }
  }
  std::printf("fields %zu exact %zu\n", fields.size(), exact);
  return exact == fields.size() ? 0 : 1;
}
