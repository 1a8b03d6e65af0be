// The tool's UTF-16 codec against the host's conversion (kept open), in the
// 64 KiB blocks that UTF-16 input is read in, on a tab-separated bank export
// with umlauts and euro signs: whether a codec of the tool's own pays.
//   utf16_to_utf8_own        UTF-16LE input into UTF-8, as utf16_source does
//   utf16_to_utf8_by_host    the same, the host's conversion per block
//   utf8_to_utf16_own        UTF-8 output into UTF-16LE, as the output sink does
//   utf8_to_utf16_by_host    the same, the host's conversion per block
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/utf16_codec.hpp"
#include "hostsim/encodings.hpp"

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// Where the block from `at` ends: after the first line end a block on, so
// that the blocks are whole records, as the output sink is given them.
std::size_t block_end(std::string_view text, std::size_t at) {
  const std::size_t line_end = text.find('\n', at + kBlock);
  return line_end == std::string_view::npos ? text.size() : line_end + 1;
}

const hostsim::encoding& utf8() {
  return *hostsim::find_encoding(hostsim::encoding_id::utf_8);
}

const hostsim::encoding& utf16le() {
  return *hostsim::find_encoding(hostsim::encoding_id::utf_16le);
}

// About 8 MiB of records, no character beyond U+FFFF, so that any even cut is
// a cut between characters for both conversions.
const std::string& export_utf8() {
  static const std::string text = [] {
    std::string out = "Buchungstag\tVerwendungszweck\tBetrag\r\n";
    for (int i = 0; out.size() < (8u << 20); ++i) {
      out += std::to_string(i % 28 + 10) +
             ".02.2024\t\xC3\x9C"
             "berweisung M\xC3\xBCller " +
             std::to_string(i) + " \xE2\x82\xAC\t-" + std::to_string(i % 9000) + ",50\r\n";
    }
    return out;
  }();
  return text;
}

std::string convert_by_host(hostsim::text_conversion& conversion, std::string_view text,
                            std::size_t capacity) {
  std::string out(capacity, '\0');
  std::size_t written = 0;
  if (conversion.convert(text.data(), text.size(), out.data(), out.size(), &written) !=
      hostsim::status_code::ok) {
    std::abort();
  }
  out.resize(written);
  return out;
}

const std::string& export_utf16() {
  static const std::string text = [] {
    hostsim::text_conversion conversion(utf8(), utf16le());
    return convert_by_host(conversion, export_utf8(), 2 * export_utf8().size());
  }();
  return text;
}

void utf16_to_utf8_own(benchmark::State& state) {
  const std::string& in = export_utf16();
  std::string out(kBlock / 2 * 3, '\0');
  for (auto _ : state) {
    for (std::size_t at = 0; at < in.size(); at += kBlock) {
      const eurox::utf16_decoded done =
          eurox::utf16_to_utf8(std::string_view(in).substr(at, kBlock),
                               eurox::utf16_order::little_endian, out.data(), out.size());
      benchmark::DoNotOptimize(done);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(utf16_to_utf8_own);

void utf16_to_utf8_by_host(benchmark::State& state) {
  const std::string& in = export_utf16();
  hostsim::text_conversion conversion(utf16le(), utf8());
  std::string out(kBlock / 2 * 3, '\0');
  for (auto _ : state) {
    for (std::size_t at = 0; at < in.size(); at += kBlock) {
      const std::string_view block = std::string_view(in).substr(at, kBlock);
      std::size_t written = 0;
      benchmark::DoNotOptimize(
          conversion.convert(block.data(), block.size(), out.data(), out.size(), &written));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(utf16_to_utf8_by_host);

void utf8_to_utf16_own(benchmark::State& state) {
  const std::string& in = export_utf8();
  std::string out;
  for (auto _ : state) {
    for (std::size_t at = 0; at < in.size();) {
      const std::size_t end = block_end(in, at);
      out.clear();
      benchmark::DoNotOptimize(eurox::append_utf16(std::string_view(in).substr(at, end - at),
                                                   eurox::utf16_order::little_endian, out));
      at = end;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(utf8_to_utf16_own);

void utf8_to_utf16_by_host(benchmark::State& state) {
  const std::string& in = export_utf8();
  hostsim::text_conversion conversion(utf8(), utf16le());
  std::string out(4 * kBlock, '\0');
  for (auto _ : state) {
    for (std::size_t at = 0; at < in.size();) {
      const std::size_t end = block_end(in, at);
      std::size_t written = 0;
      benchmark::DoNotOptimize(
          conversion.convert(in.data() + at, end - at, out.data(), out.size(), &written));
      at = end;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(utf8_to_utf16_by_host);

}  // namespace
