// How the CSV mode follows quotes, in one place: the record boundary cuts the
// input into runs of records with this machine, and the cell scanner reads
// cells with it, so the two cannot disagree about where a quoted cell ends.
//
// The quotes are read as libcsv reads them with the tool's settings:
//  - a quote opens a quoted cell only as the cell's first byte; in a cell
//    that did not open with one it is a plain byte;
//  - inside quotes, a quote followed by the delimiter or a line break (CR,
//    LF) closes the cell there; a doubled quote stands for one quote; a quote
//    followed by any other byte is kept with that byte, and the cell goes on
//    as quoted;
//  - a quote that is the input's last byte closes its cell; a quoted cell the
//    input ends in was never closed.
//
// The machine visits the quotes only (memchr) and hands its walker the
// stretches between them; it keeps its state from one call to the next, so
// the bytes may come in pieces cut anywhere.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eurox {

class csv_quote_machine {
 public:
  enum class state : std::uint8_t {
    cell_start,   // the next byte is a cell's first (a record's and the input's too)
    unquoted,     // outside quotes, within a cell
    quoted,       // inside quotes
    after_quote,  // a quote inside quotes was the last byte: the next one decides
  };

  explicit csv_quote_machine(char delimiter) noexcept : delimiter_(delimiter) {
    ends_cell_[static_cast<unsigned char>(delimiter)] = true;
    ends_cell_['\r'] = true;
    ends_cell_['\n'] = true;
  }

  // The delimiter, CR and LF: what ends a cell outside quotes.
  bool ends_cell(char c) const noexcept { return ends_cell_[static_cast<unsigned char>(c)]; }
  state current() const noexcept { return state_; }
  // The first byte of d[from, to) that ends a cell outside quotes, or `to`.
  // Sixteen bytes a step where the processor compares them side by side:
  // byte by byte this was the largest cost of reading a CSV file.
  std::size_t next_cell_end(const char* d, std::size_t from, std::size_t to) const noexcept {
    std::size_t p = from;
#if defined(__SSE2__)
    const __m128i delimiter = _mm_set1_epi8(delimiter_);
    const __m128i carriage_return = _mm_set1_epi8('\r');
    const __m128i line_feed = _mm_set1_epi8('\n');
    for (; to - p >= 16; p += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p));
      const __m128i ends = _mm_or_si128(
          _mm_cmpeq_epi8(block, delimiter),
          _mm_or_si128(_mm_cmpeq_epi8(block, carriage_return), _mm_cmpeq_epi8(block, line_feed)));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
      if (mask != 0) {
        return p + static_cast<std::size_t>(std::countr_zero(mask));
      }
    }
#endif
    while (p < to && !ends_cell(d[p])) {
      ++p;
    }
    return p;
  }

  // Follows the bytes [from, bytes.size()), which continue the bytes of the
  // last call, and tells `walker` what they are, in order:
  //   outside(begin, end)  bytes outside quotes: where cells and records end
  //   opened(at)           the quote at `at` opens a quoted cell
  //   quoted(begin, end)   bytes inside quotes, the cell's content
  //   doubled(at)          a quote, and the quote at `at`: one quote of content
  //   kept(at)             a quote, and the byte at `at`: both content
  //   closed(at)           a quote closed the cell; the byte at `at` (the
  //                        delimiter or line break) begins the next stretch
  //                        outside quotes
  // The quote before `at` may be the last byte of the last call.
  template <typename Walker>
  void walk(std::string_view bytes, std::size_t from, Walker& walker);

 private:
  char delimiter_;
  std::array<bool, 256> ends_cell_{};
  state state_ = state::cell_start;
};

template <typename Walker>
void csv_quote_machine::walk(std::string_view bytes, std::size_t from, Walker& walker) {
  const char* const d = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t pos = from;
  while (pos < n) {
    switch (state_) {
      case state::quoted: {
        const auto* quote = static_cast<const char*>(std::memchr(d + pos, '"', n - pos));
        const std::size_t at = quote != nullptr ? static_cast<std::size_t>(quote - d) : n;
        if (at > pos) {
          walker.quoted(pos, at);
        }
        if (quote == nullptr) {
          return;
        }
        state_ = state::after_quote;
        pos = at + 1;
        break;
      }
      case state::after_quote: {
        const char next = d[pos];
        if (ends_cell(next)) {
          walker.closed(pos);
          state_ = state::unquoted;  // the byte at pos ends the cell, outside quotes
        } else {
          if (next == '"') {
            walker.doubled(pos);
          } else {
            walker.kept(pos);
          }
          state_ = state::quoted;
          ++pos;
        }
        break;
      }
      case state::cell_start:
      case state::unquoted: {
        // The next quote that stands first in its cell, past plain ones.
        std::size_t search = pos;
        const char* quote = nullptr;
        for (;;) {
          quote = static_cast<const char*>(std::memchr(d + search, '"', n - search));
          if (quote == nullptr) {
            break;
          }
          const auto at = static_cast<std::size_t>(quote - d);
          if (at == pos ? state_ == state::cell_start : ends_cell(d[at - 1])) {
            break;
          }
          search = at + 1;
        }
        const std::size_t at = quote != nullptr ? static_cast<std::size_t>(quote - d) : n;
        if (at > pos) {
          walker.outside(pos, at);
        }
        if (quote == nullptr) {
          state_ = ends_cell(d[n - 1]) ? state::cell_start : state::unquoted;
          return;
        }
        walker.opened(at);
        state_ = state::quoted;
        pos = at + 1;
        break;
      }
    }
  }
}

}  // namespace eurox
