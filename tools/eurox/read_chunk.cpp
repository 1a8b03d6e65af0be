#include "read_chunk.hpp"

#include <cstring>

namespace eurox {
namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;

// Bit 7 set in exactly the bytes of `word` that are zero.
std::uint64_t zero_bytes(std::uint64_t word) noexcept {
  return ~(((word & kLowSevenBits) + kLowSevenBits) | word | kLowSevenBits);
}

}  // namespace

chunk_totals read_chunk(field_reader& reader, const line_chunk& chunk, std::string& out,
                        std::string& messages) {
  chunk_totals totals;
  const char* p = chunk.bytes.data();
  const char* const end = p + chunk.bytes.size();
  field_place place{chunk.source, chunk.first_line};
  while (p < end) {
    const auto* line_feed = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* field_end = line_feed != nullptr ? line_feed : end;
    // A CR belongs to the line end only when the LF follows it.
    if (line_feed != nullptr && field_end > p && field_end[-1] == '\r') {
      --field_end;
    }
    if (!reader.read(std::string_view(p, static_cast<std::size_t>(field_end - p)), place, out,
                     messages)) {
      ++totals.refused;
    }
    out.push_back('\n');
    ++totals.fields;
    ++place.line;
    p = line_feed != nullptr ? line_feed + 1 : end;
  }
  return totals;
}

std::uint64_t lines_in(std::string_view bytes) noexcept {
  // Eight bytes at a time: the count runs on the one thread that feeds the
  // readers, ahead of every chunk.
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t line_feeds = 0;
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // One bit per line feed, summed into the top byte (at most 8).
    line_feeds += ((zero_bytes(word ^ (std::uint64_t{'\n'} * kEveryByte)) >> 7) * kEveryByte) >> 56;
  }
  for (; left > 0; ++p, --left) {
    line_feeds += *p == '\n' ? 1 : 0;
  }
  // The input's last line may lack its LF.
  const bool unended = !bytes.empty() && bytes.back() != '\n';
  return line_feeds + (unended ? 1 : 0);
}

}  // namespace eurox
