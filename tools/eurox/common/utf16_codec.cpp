#include "common/utf16_codec.hpp"

#include <bit>
#include <cstring>

#include "common/utf8_decode.hpp"

namespace eurox {
namespace {

bool is_high_surrogate(std::uint32_t unit) noexcept {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(std::uint32_t unit) noexcept {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The byte order is a template argument, so that the loops test it once.
template <utf16_order order>
std::uint32_t unit_at(const unsigned char* p) noexcept {
  return order == utf16_order::little_endian ? p[0] | (std::uint32_t{p[1]} << 8)
                                             : (std::uint32_t{p[0]} << 8) | p[1];
}

template <utf16_order order>
char* put_unit(std::uint32_t unit, char* out) noexcept {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  out[0] = order == utf16_order::little_endian ? low : high;
  out[1] = order == utf16_order::little_endian ? high : low;
  return out + 2;
}

// Eight bytes as one number in the machine's own order.
std::uint64_t word_at(const unsigned char* p) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bits of four UTF-16 units in a word that are 0 when all four are ASCII:
// each unit's high byte, and the top bit of its low byte.
template <utf16_order order>
constexpr std::uint64_t kNotAsciiUnits = (order == utf16_order::little_endian) ==
                                                 (std::endian::native == std::endian::little)
                                             ? 0xFF80FF80FF80FF80u
                                             : 0x80FF80FF80FF80FFu;

// Four bytes, each in the low half of a 16-bit lane.
std::uint64_t spread(std::uint64_t four) noexcept {
  four = (four | (four << 16)) & 0x0000FFFF0000FFFFu;
  return (four | (four << 8)) & 0x00FF00FF00FF00FFu;
}

// The eight ASCII bytes of `word` (as word_at reads them) as eight units.
template <utf16_order order>
void put_ascii_units(std::uint64_t word, char* out) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    // Each byte in the low half of its lane is a little-endian unit; one lane
    // byte up, a big-endian one.
    const unsigned shift = order == utf16_order::little_endian ? 0 : 8;
    const std::uint64_t first = spread(word & 0xFFFFFFFFu) << shift;
    const std::uint64_t second = spread(word >> 32) << shift;
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + 8, &second, sizeof second);
  } else {
    for (int i = 0; i < 8; ++i) {
      out = put_unit<order>((word >> (56 - 8 * i)) & 0xFF, out);
    }
  }
}

template <utf16_order order>
utf16_decoded to_utf8(std::string_view in, char* out, std::size_t capacity) noexcept {
  const auto* const begin = reinterpret_cast<const unsigned char*>(in.data());
  const unsigned char* p = begin;
  const unsigned char* const end = begin + in.size();
  std::size_t written = 0;
  const auto done = [&](std::uint16_t unpaired) {
    return utf16_decoded{static_cast<std::size_t>(p - begin), written, unpaired};
  };
  while (end - p >= 2) {
    // Four ASCII units at a time, most text being ASCII.
    while (end - p >= 8 && capacity - written >= 4 && (word_at(p) & kNotAsciiUnits<order>) == 0) {
      const std::size_t low = order == utf16_order::little_endian ? 0 : 1;
      out[written] = static_cast<char>(p[low]);
      out[written + 1] = static_cast<char>(p[low + 2]);
      out[written + 2] = static_cast<char>(p[low + 4]);
      out[written + 3] = static_cast<char>(p[low + 6]);
      written += 4;
      p += 8;
    }
    if (end - p < 2) {
      break;
    }
    std::uint32_t point = unit_at<order>(p);
    if (point < 0x80 && written < capacity) {
      out[written++] = static_cast<char>(point);  // the common case first
      p += 2;
      continue;
    }
    std::size_t units = 1;
    if (is_high_surrogate(point)) {
      if (end - p < 4) {
        return done(0);  // the pair may go on in the next bytes
      }
      const std::uint32_t low = unit_at<order>(p + 2);
      if (!is_low_surrogate(low)) {
        return done(static_cast<std::uint16_t>(point));
      }
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
      units = 2;
    } else if (is_low_surrogate(point)) {
      return done(static_cast<std::uint16_t>(point));
    }
    const std::size_t length = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    if (capacity - written < length) {
      return done(0);
    }
    char* const at = out + written;
    if (length == 1) {
      at[0] = static_cast<char>(point);
    } else {
      // The lead byte's marker bits, then six bits a byte from the top.
      static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
      for (std::size_t i = length - 1; i > 0; --i) {
        at[i] = static_cast<char>(0x80 | (point & 0x3F));
        point >>= 6;
      }
      at[0] = static_cast<char>(kLead[length] | point);
    }
    written += length;
    p += 2 * units;
  }
  return done(0);
}

template <utf16_order order>
std::size_t to_utf16(std::string_view text, std::string& out) {
  // No UTF-8 sequence takes more than twice its length in UTF-16.
  const std::size_t had = out.size();
  out.resize(had + 2 * text.size());
  char* const begin = out.data() + had;
  char* to = begin;
  std::size_t at = 0;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (at < text.size()) {
    // Eight ASCII bytes at a time.
    for (std::uint64_t word = 0;
         text.size() - at >= 8 && ((word = word_at(bytes + at)) & 0x8080808080808080u) == 0;
         at += 8) {
      put_ascii_units<order>(word, to);
      to += 16;
    }
    if (at == text.size()) {
      break;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      to = put_unit<order>(byte, to);
      ++at;
      continue;
    }
    const utf8_sequence sequence = decode_utf8(text, at);
    if (sequence.length == 0) {
      break;
    }
    const std::uint32_t point = sequence.code_point;
    if (point < 0x10000) {
      to = put_unit<order>(point, to);
    } else {
      to = put_unit<order>(0xD800 + ((point - 0x10000) >> 10), to);
      to = put_unit<order>(0xDC00 + ((point - 0x10000) & 0x3FF), to);
    }
    at += sequence.length;
  }
  out.resize(had + static_cast<std::size_t>(to - begin));
  return at;
}

}  // namespace

std::string_view utf16_name(utf16_order order) noexcept {
  return order == utf16_order::little_endian ? "UTF-16LE" : "UTF-16BE";
}

utf16_decoded utf16_to_utf8(std::string_view in, utf16_order order, char* out,
                            std::size_t capacity) noexcept {
  return order == utf16_order::little_endian
             ? to_utf8<utf16_order::little_endian>(in, out, capacity)
             : to_utf8<utf16_order::big_endian>(in, out, capacity);
}

std::size_t append_utf16(std::string_view text, utf16_order order, std::string& out) {
  return order == utf16_order::little_endian ? to_utf16<utf16_order::little_endian>(text, out)
                                             : to_utf16<utf16_order::big_endian>(text, out);
}

}  // namespace eurox
