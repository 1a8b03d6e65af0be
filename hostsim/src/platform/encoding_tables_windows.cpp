// The encoding conversions on Windows: the system's code pages where it has
// them, tables of our own for EBCDIC and for the other European code pages
// (glibc's bytes, code_page_tables.hpp: the system lacks some, and holes and
// a few bytes of others differ), and UTF-8 and UTF-16 by hand. Every
// conversion goes one character at a time through its Unicode code point, and
// refuses what glibc's iconv refuses, so the Windows host gives the bytes the
// Linux host gives.
#include <windows.h>

#include <cstring>
#include <optional>

#include "../encoding_tables.hpp"
#include "code_page_tables.hpp"
#include "ebcdic_tables.hpp"

namespace hostsim {
namespace {

// Lies above 0x10FFFF, the last code point, so it can mark an empty cell of single_ without hiding
// a real character.
constexpr std::uint32_t kNoCharacter = 0xFFFFFFFFu;

struct decoded {
  std::uint32_t code_point;
  std::size_t length;  // bytes taken
};

// How one encoding spells its characters.
class codec {
 public:
  // Keeps a reference to `e`, not a copy, so the encoding must outlive the codec.
  explicit codec(const encoding& e) noexcept : encoding_(e) { build_single_byte_table(); }

  bool valid() const noexcept { return kind_ != kind::unknown; }

  // The character at the start of `bytes`, or nullopt when they spell none
  // (an invalid or incomplete sequence).
  std::optional<decoded> decode(const unsigned char* bytes, std::size_t length) const noexcept {
    // The cases below read bytes[0] without a check of their own.
    if (length == 0) {
      return std::nullopt;
    }
    switch (kind_) {
      case kind::single_byte:
        if (single_[bytes[0]] == kNoCharacter) {
          return std::nullopt;
        }
        return decoded{single_[bytes[0]], 1};
      case kind::utf_8:
        return decode_utf_8(bytes, length);
      case kind::utf_16le:
      case kind::utf_16be:
        return decode_utf_16(bytes, length);
      case kind::code_page:
        return decode_code_page(bytes, length);
      case kind::unknown:
        break;
    }
    return std::nullopt;
  }

  // The bytes of `c`; 0 when the encoding has no such character.
  std::size_t encode(std::uint32_t c, unsigned char* out) const noexcept {
    switch (kind_) {
      case kind::single_byte:
        // Searches upwards, so if two bytes stood for one character the lower would be given.
        for (int b = 0; b < 256; ++b) {
          if (single_[b] == c) {
            out[0] = static_cast<unsigned char>(b);
            return 1;
          }
        }
        return 0;
      case kind::utf_8:
        return encode_utf_8(c, out);
      case kind::utf_16le:
      case kind::utf_16be:
        return encode_utf_16(c, out);
      case kind::code_page:
        return encode_code_page(c, out);
      case kind::unknown:
        break;
    }
    return 0;
  }

 private:
  enum class kind { unknown, single_byte, utf_8, utf_16le, utf_16be, code_page };

  // Surrogates (0xD800 to 0xDFFF) are halves of a UTF-16 pair and no characters, so the encoders
  // that test this refuse them.
  static bool is_scalar(std::uint32_t c) noexcept {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  }

  void build_single_byte_table() noexcept {
    single_.fill(kNoCharacter);
    for (const code_page_table& page : kCodePageTables) {
      if (page.id == encoding_.id) {
        for (int b = 0; b < 256; ++b) {
          const char16_t c = page.characters[b];
          single_[b] = c == kNoCodePageCharacter ? kNoCharacter : c;
        }
        kind_ = kind::single_byte;
        return;
      }
    }
    switch (encoding_.id) {
      case encoding_id::ebcdic_1047:
      case encoding_id::ebcdic_1140: {
        const auto& table = encoding_.id == encoding_id::ebcdic_1047 ? kEbcdic1047 : kEbcdic1140;
        for (int b = 0; b < 256; ++b) {
          single_[b] = table[b];
        }
        kind_ = kind::single_byte;
        return;
      }
      case encoding_id::utf_8:
        kind_ = kind::utf_8;
        return;
      case encoding_id::utf_16le:
        kind_ = kind::utf_16le;
        return;
      case encoding_id::utf_16be:
        kind_ = kind::utf_16be;
        return;
      case encoding_id::shift_jis:
        page_ = 932;
        break;
      case encoding_id::euc_jp:
        page_ = 20932;
        break;
      case encoding_id::gb18030:
        page_ = 54936;
        break;
      case encoding_id::iso_8859_1:
        page_ = 28591;
        break;
      case encoding_id::windows_1252:
        page_ = 1252;
        break;
      case encoding_id::iso_8859_15:
        page_ = 28605;
        break;
      case encoding_id::iso_8859_2:
        page_ = 28592;
        break;
      case encoding_id::windows_1250:
        page_ = 1250;
        break;
      case encoding_id::us_ascii:
        page_ = 20127;
        break;
      default:
        return;
    }
    if (!IsValidCodePage(page_)) {
      return;
    }
    if (encoding_.max_char_bytes > 1) {
      kind_ = kind::code_page;
      return;
    }
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      wchar_t wide = 0;
      if (MultiByteToWideChar(page_, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) {
        continue;
      }
      // The ANSI code pages fill their holes with the C1 control of the same
      // number, and 7-bit ASCII folds the upper half onto the lower; iconv
      // gives neither a character.
      const bool hole = (page_ == 1252 || page_ == 1250) && wide >= 0x80 && wide <= 0x9F;
      const bool folded = page_ == 20127 && b >= 0x80;
      if (!hole && !folded) {
        single_[b] = static_cast<std::uint32_t>(wide);
      }
    }
    kind_ = kind::single_byte;
  }

  // The lead byte gives the length and the top bits, and each following byte adds six more. For E2
  // 82 AC, c goes from 0x2 to 0x82 to 0x20AC, with length 3.
  static std::optional<decoded> decode_utf_8(const unsigned char* s, std::size_t length) noexcept {
    const unsigned char lead = s[0];
    std::size_t need;
    std::uint32_t c;
    if (lead < 0x80) {
      return decoded{lead, 1};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      need = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 4;
      c = lead & 0x07;
    } else {
      // No character starts with a continuation byte (0x80 to 0xBF), with 0xC0 or 0xC1, which
      // could only spell ASCII in two bytes, or with 0xF5 and above, which would pass 0x10FFFF.
      return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before the loop could read past it.
    if (length < need) {
      return std::nullopt;
    }
    for (std::size_t i = 1; i < need; ++i) {
      if ((s[i] & 0xC0) != 0x80) {
        return std::nullopt;
      }
      c = (c << 6) | (s[i] & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. E0 80 AF yields 0x2F,
    // below 0x800, and is refused as overlong; ED A0 80 yields the surrogate 0xD800 and F4 90 80
    // 80 yields 0x110000, which is_scalar() refuses.
    const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < shortest[need] || !is_scalar(c)) {
      return std::nullopt;
    }
    return decoded{c, need};
  }

  static std::size_t encode_utf_8(std::uint32_t c, unsigned char* out) noexcept {
    if (!is_scalar(c)) {
      return 0;
    }
    if (c < 0x80) {
      out[0] = static_cast<unsigned char>(c);
      return 1;
    }
    const std::size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte back, six bits at a time, until c holds just the bits that belong
    // in the lead byte. For 0x20AC that writes AC, then 82, and leaves 0x2 to make E2.
    for (std::size_t i = length - 1; i > 0; --i) {
      out[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      c >>= 6;
    }
    out[0] = static_cast<unsigned char>(lead[length] | c);
    return length;
  }

  // Reads two bytes, so the caller checks the length first. The bytes AC 20 are 0x20AC in
  // little-endian order and 0xAC20 in big-endian order.
  std::uint32_t unit(const unsigned char* s) const noexcept {
    return kind_ == kind::utf_16le ? s[0] | (s[1] << 8) : (s[0] << 8) | s[1];
  }

  void put_unit(std::uint32_t u, unsigned char* out) const noexcept {
    const auto low = static_cast<unsigned char>(u & 0xFF);
    const auto high = static_cast<unsigned char>(u >> 8);
    out[0] = kind_ == kind::utf_16le ? low : high;
    out[1] = kind_ == kind::utf_16le ? high : low;
  }

  // A byte order mark gets no special treatment: 0xFEFF decodes as a character like others, and
  // the byte order comes from the encoding alone.
  std::optional<decoded> decode_utf_16(const unsigned char* s, std::size_t length) const noexcept {
    if (length < 2) {
      return std::nullopt;
    }
    const std::uint32_t first = unit(s);
    if (first < 0xD800 || first > 0xDFFF) {
      return decoded{first, 2};
    }
    // Refuses a low surrogate that comes first, and a high one with no room for its partner.
    if (first > 0xDBFF || length < 4) {
      return std::nullopt;
    }
    const std::uint32_t second = unit(s + 2);
    if (second < 0xDC00 || second > 0xDFFF) {
      return std::nullopt;
    }
    // Each half carries ten bits of the code point less 0x10000. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    return decoded{0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4};
  }

  std::size_t encode_utf_16(std::uint32_t c, unsigned char* out) const noexcept {
    if (!is_scalar(c)) {
      return 0;
    }
    if (c < 0x10000) {
      put_unit(c, out);
      return 2;
    }
    // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and whose
    // lower ten bits 0x200 give DE00.
    put_unit(0xD800 + ((c - 0x10000) >> 10), out);
    put_unit(0xDC00 + ((c - 0x10000) & 0x3FF), out + 2);
    return 4;
  }

  // The shortest prefix that the code page takes as exactly one character.
  std::optional<decoded> decode_code_page(const unsigned char* s,
                                          std::size_t length) const noexcept {
    // Longer prefixes are tried only up to the encoding's longest character, so bytes that spell
    // nothing are given up after a few calls.
    const auto most = static_cast<std::size_t>(encoding_.max_char_bytes);
    for (std::size_t n = 1; n <= most && n <= length; ++n) {
      wchar_t wide[2];
      const int units =
          MultiByteToWideChar(page_, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(s),
                              static_cast<int>(n), wide, 2);
      if (units == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF)) {
        return decoded{static_cast<std::uint32_t>(wide[0]), n};
      }
      // Two units count only as a surrogate pair, which is one character; any other two would be
      // two characters.
      if (units == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 &&
          wide[1] <= 0xDFFF) {
        return decoded{0x10000 + ((wide[0] - 0xD800u) << 10) + (wide[1] - 0xDC00u), n};
      }
    }
    return std::nullopt;
  }

  // Spells `c` in UTF-16 for the system, then accepts the result only if it stands for `c` itself
  // and not for a substitute.
  std::size_t encode_code_page(std::uint32_t c, unsigned char* out) const noexcept {
    if (!is_scalar(c)) {
      return 0;
    }
    wchar_t wide[2];
    int units = 1;
    if (c < 0x10000) {
      wide[0] = static_cast<wchar_t>(c);
    } else {
      wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      units = 2;
    }
    char bytes[8];
    BOOL defaulted = FALSE;
    // GB18030 and UTF-7 refuse the default-character argument and every flag
    // but one that does not apply.
    const bool plain = page_ == 54936;
    BOOL* used_default = plain ? nullptr : &defaulted;
    // Best-fit mapping would quietly put a similar character in place of a missing one. With it
    // off, the system uses its default character and reports that in `defaulted`.
    const int written = WideCharToMultiByte(page_, plain ? 0 : WC_NO_BEST_FIT_CHARS, wide, units,
                                            bytes, sizeof bytes, nullptr, used_default);
    if (written <= 0 || defaulted) {
      return 0;
    }
    // Without the flag's report the round trip tells a substitute from the character.
    if (used_default == nullptr) {
      // A substitute decodes to its own code point and not to `c`, so the comparison exposes it.
      const auto back = decode_code_page(reinterpret_cast<unsigned char*>(bytes),
                                         static_cast<std::size_t>(written));
      if (!back || back->code_point != c) {
        return 0;
      }
    }
    // `out` is written only after every check has passed. It must have room for the character's
    // bytes; the callers below pass 8, the size of `bytes`.
    std::memcpy(out, bytes, static_cast<std::size_t>(written));
    return static_cast<std::size_t>(written);
  }

  const encoding& encoding_;
  kind kind_ = kind::unknown;
  UINT page_ = 0;
  // Code point by byte, for the single_byte kind; in the other kinds every cell stays
  // kNoCharacter.
  std::array<std::uint32_t, 256> single_{};
};

// Case and class as Unicode has them, whatever the user's locale.
std::uint32_t upper_case(std::uint32_t c) noexcept {
  if (c >= 0x10000) {
    return c;
  }
  // Unicode's simple upper case of these, which the C library's tables have
  // and the invariant locale's leave out (the dotless i is Turkish casing to
  // it, the final sigma and the micro sign forms of their own): in a code
  // page that has the capital (the Greek ones) the byte upper-cases to it.
  switch (c) {
    case 0x0131:
      return 0x0049;
    case 0x03C2:
      return 0x03A3;
    case 0x00B5:
      return 0x039C;
    default:
      break;
  }
  const auto in = static_cast<wchar_t>(c);
  wchar_t out = in;
  if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, &in, 1, &out, 1) != 1) {
    return c;
  }
  return static_cast<std::uint32_t>(out);
}

WORD character_type(std::uint32_t c) noexcept {
  if (c >= 0x10000) {
    return 0;
  }
  const auto in = static_cast<wchar_t>(c);
  WORD type = 0;
  if (!GetStringTypeW(CT_CTYPE1, &in, 1, &type)) {
    return 0;
  }
  if (c == 0x037A) {
    // The Greek ypogegrammeni: lower case to Unicode (Other_Lowercase) and
    // to the C library, a modifier letter of no case to Windows.
    type |= C1_LOWER;
  }
  return type;
}

}  // namespace

encoding_tables compute_encoding_tables(const encoding& e) {
  encoding_tables tables{};
  // Every byte starts as its own upper case, so an unknown encoding, or a byte that is no
  // character alone, still gets a usable entry.
  for (int b = 0; b < 256; ++b) {
    tables.upcase[b] = static_cast<std::uint8_t>(b);
  }
  const codec characters(e);
  if (!characters.valid()) {
    return tables;
  }
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // Only one byte is offered, so the lead bytes of longer characters get no class, and in UTF-16
    // no byte gets one.
    const auto c = characters.decode(&byte, 1);
    if (!c) {
      continue;
    }
    const WORD type = character_type(c->code_point);
    if (type & C1_UPPER) {
      tables.classes[b] |= kUpperClass;
    }
    if (type & C1_LOWER) {
      tables.classes[b] |= kLowerClass;
    }
    const std::uint32_t upper = upper_case(c->code_point);
    unsigned char encoded[8];
    // An entry holds one byte, so an upper case that is missing or longer is passed over. U+00FF
    // has the upper case U+0178, which ISO 8859-1 lacks, so byte 0xFF stays itself there.
    if (upper != c->code_point && characters.encode(upper, encoded) == 1) {
      tables.upcase[b] = encoded[0];
    }
  }
  return tables;
}

// Decodes and encodes one character per round and stops at the first that fails. What was
// converted before then stays in the destination, but `*written` is set only on success, so
// callers must not read it after an error.
status convert_text(const void* source, std::size_t source_length, const encoding& from,
                    void* destination, std::size_t capacity, const encoding& to,
                    std::size_t* written) noexcept {
  const codec decoder(from);
  const codec encoder(to);
  if (!decoder.valid() || !encoder.valid()) {
    return status_code::unknown_encoding;
  }
  const auto* in = static_cast<const unsigned char*>(source);
  auto* out = static_cast<unsigned char*>(destination);
  std::size_t at = 0;
  std::size_t filled = 0;
  while (at < source_length) {
    const auto c = decoder.decode(in + at, source_length - at);
    if (!c) {
      return status_code::invalid_source;
    }
    unsigned char encoded[8];
    const std::size_t length = encoder.encode(c->code_point, encoded);
    if (length == 0) {
      return status_code::unrepresentable;
    }
    // `filled` never exceeds `capacity`, so the subtraction cannot wrap. A character is written
    // whole or not at all: with 4 bytes of room and 2 filled, one of 3 bytes ends the conversion.
    if (capacity - filled < length) {
      return status_code::destination_full;
    }
    std::memcpy(out + filled, encoded, length);
    filled += length;
    at += c->length;
  }
  *written = filled;
  return status_code::ok;
}

// The code pages keep no state between texts: a kept conversion is the pair.
struct text_conversion::state {
  // Addresses only: both encodings must outlive the conversion.
  const encoding* from;
  const encoding* to;
};

// Nothing is checked here; an encoding without a codec shows up as unknown_encoding when convert()
// is called.
text_conversion::text_conversion(const encoding& from, const encoding& to)
    : state_(std::make_unique<state>(state{&from, &to})) {}
// The destructor and moves are defaulted here, where `state` is complete, as deleting it requires.
text_conversion::~text_conversion() = default;
text_conversion::text_conversion(text_conversion&& other) noexcept = default;
text_conversion& text_conversion::operator=(text_conversion&& other) noexcept = default;

// Dereferences state_, which a move leaves null, so a moved-from conversion must not be used until
// another is assigned to it.
status text_conversion::convert(const void* source, std::size_t source_length, void* destination,
                                std::size_t capacity, std::size_t* written) noexcept {
  return convert_text(source, source_length, *state_->from, destination, capacity, *state_->to,
                      written);
}

// Works in place and never changes the length of the text. Any outcome is ok, and an unknown
// encoding leaves the buffer untouched.
status upcase_characters(char* buffer, std::size_t length, const encoding& e) noexcept {
  const codec characters(e);
  if (!characters.valid()) {
    return status_code::ok;
  }
  auto* bytes = reinterpret_cast<unsigned char*>(buffer);
  std::size_t at = 0;
  while (at < length) {
    const auto c = characters.decode(bytes + at, length - at);
    if (!c) {
      ++at;  // not a character of its own: left as it is
      continue;
    }
    const std::uint32_t upper = upper_case(c->code_point);
    unsigned char encoded[8];
    // The new spelling must fill exactly the bytes of the old one, or the rest of the text would
    // have to move. In UTF-8, C3 A9 becomes C3 89; a letter whose upper case has another length is
    // kept.
    if (upper != c->code_point && characters.encode(upper, encoded) == c->length) {
      std::memcpy(bytes + at, encoded, c->length);
    }
    at += c->length;
  }
  return status_code::ok;
}

}  // namespace hostsim
