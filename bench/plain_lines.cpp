// plain_lines: the yardstick for the tool's throughput. Reads plain numbers
// line by line (a file, or standard input), converts each with std::from_chars
// and prints it with std::to_chars, one per line, in the tool's form (shortest
// digits, positional while 1e-7 <= |value| < 1e21); "." for a line it cannot read.
//
//   plain_lines [FILE]
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::ifstream file;
  if (argc > 1) {
    file.open(argv[1], std::ios::binary);
    if (!file) {
      std::cerr << "plain_lines: cannot read " << argv[1] << '\n';
      return 1;
    }
  }
  std::istream& in = argc > 1 ? static_cast<std::istream&>(file) : std::cin;

  std::string line;
  std::string out;
  constexpr std::size_t kFlushAt = 1 << 16;
  char number[48];  // 22 integer digits, or 7 zeros and 17 digits
  while (std::getline(in, line)) {
    double value = 0;
    const char* last = line.data() + line.size();
    auto [end, error] = std::from_chars(line.data(), last, value);
    if (error == std::errc() && end == last) {
      const double magnitude = std::fabs(value);
      const bool positional = magnitude == 0 || (magnitude >= 1e-7 && magnitude < 1e21);
      out.append(number, std::to_chars(
                             number, number + sizeof number, value,
                             positional ? std::chars_format::fixed : std::chars_format::scientific)
                             .ptr);
    } else {
      out += '.';
    }
    out += '\n';
    if (out.size() >= kFlushAt) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::ferror(stdout) != 0 ? 1 : 0;
}
