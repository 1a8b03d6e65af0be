// make_corpus: writes the benchmark corpus as lines, for the tool's benchmarks.
//
//   make_corpus COUNT [--plain] [--windows-1252] [--seed N] [--output FILE]
//
// European form by default, in UTF-8 (the tool's default input encoding);
// --windows-1252 writes the host's own bytes instead, --plain the plain form.
// The same COUNT and seed give the same lines as the benchmarks' corpus.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "corpus.hpp"

namespace {

int usage() {
  std::fputs("usage: make_corpus COUNT [--plain] [--windows-1252] [--seed N] [--output FILE]\n",
             stderr);
  return 2;
}

bool parse_number(std::string_view text, std::uint64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = 0;
  std::uint64_t seed = morvanel_bench::kDefaultSeed;
  bool plain = false;
  bool windows_1252 = false;
  const char* output_path = nullptr;
  bool have_count = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--plain") {
      plain = true;
    } else if (arg == "--windows-1252") {
      windows_1252 = true;
    } else if (arg == "--seed" && i + 1 < argc) {
      if (!parse_number(argv[++i], seed)) {
        return usage();
      }
    } else if (arg == "--output" && i + 1 < argc) {
      output_path = argv[++i];
    } else if (!have_count && parse_number(arg, count)) {
      have_count = true;
    } else {
      return usage();
    }
  }
  if (!have_count) {
    return usage();
  }

  std::FILE* out = output_path ? std::fopen(output_path, "wb") : stdout;
  if (out == nullptr) {
    std::fprintf(stderr, "make_corpus: cannot write %s: %s\n", output_path, std::strerror(errno));
    return 1;
  }
  morvanel_bench::corpus_generator generator(seed);
  std::string european;
  std::string plain_form;
  std::string lines;
  constexpr std::size_t kFlushAt = 1 << 16;
  for (std::uint64_t i = 0; i < count; ++i) {
    european.clear();
    plain_form.clear();
    generator.next(european, plain_form);
    if (plain) {
      lines += plain_form;
    } else if (windows_1252) {
      lines += european;
    } else {
      morvanel_bench::append_as_utf8(lines, european);
    }
    lines += '\n';
    if (lines.size() >= kFlushAt) {
      std::fwrite(lines.data(), 1, lines.size(), out);
      lines.clear();
    }
  }
  std::fwrite(lines.data(), 1, lines.size(), out);
  const bool failed = std::ferror(out) != 0;
  if ((out != stdout && std::fclose(out) != 0) || failed) {
    std::fputs("make_corpus: write failed\n", stderr);
    return 1;
  }
  return 0;
}
