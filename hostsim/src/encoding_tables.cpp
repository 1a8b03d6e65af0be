/*
 * Converts text between encodings with iconv and derives upper-case and class tables from the
 * conversions. The table and upper-casing code decodes bytes to UTF-32LE code points, asks the
 * C.UTF-8 locale about case, and encodes the result back. text_conversion instead converts
 * directly from source to destination, and decodes to code points only to explain an EILSEQ. An
 * iconv handle carries shift state from call to call, so a converter is reset before each new
 * piece of text.
 */
#include "encoding_tables.hpp"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace hostsim {
namespace {

// The explicit byte order keeps iconv from writing a byte order mark, so one character is exactly
// four bytes that can be copied to or from a uint32_t on a little-endian machine.
constexpr const char* kCodePoints = "UTF-32LE";

// Owns one iconv handle. Copying is deleted because two owners would close the same handle twice.
class converter {
 public:
  // Depends on handle_ being declared before open_error_: valid() reads the handle while
  // open_error_ is being initialised, and errno must be read right after iconv_open.
  converter(const char* to, const char* from) noexcept
      : handle_(iconv_open(to, from)), open_error_(valid() ? 0 : errno) {}
  ~converter() {
    if (valid()) {
      iconv_close(handle_);
    }
  }
  converter(const converter&) = delete;
  converter& operator=(const converter&) = delete;

  // iconv_open reports failure as (iconv_t)-1, not as null.
  bool valid() const noexcept { return handle_ != reinterpret_cast<iconv_t>(-1); }
  // Why the conversion could not be opened (ENOMEM: for lack of memory).
  bool short_of_memory() const noexcept { return open_error_ == ENOMEM; }
  void reset() noexcept { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

  // Returns 0 or the errno of the failed conversion; advances both buffers.
  int run(const char*& in, std::size_t& in_left, char*& out, std::size_t& out_left) noexcept {
    // iconv takes char** for its input but never writes through it.
    char* cursor = const_cast<char*>(in);
    std::size_t done = iconv(handle_, &cursor, &in_left, &out, &out_left);
    in = cursor;
    if (done == static_cast<std::size_t>(-1)) {
      return errno;
    }
    return 0;
  }

  // Flushes shift state at the end of the input.
  int finish(char*& out, std::size_t& out_left) noexcept {
    // A stateful encoding may need closing bytes to return to its initial state, so this can still
    // fail with E2BIG after all input was converted.
    std::size_t done = iconv(handle_, nullptr, nullptr, &out, &out_left);
    return done == static_cast<std::size_t>(-1) ? errno : 0;
  }

 private:
  iconv_t handle_;
  int open_error_;
};

// Character classes and case come from Unicode, not from the process locale.
locale_t unicode_locale() noexcept {
  // Created once on first use and kept for the life of the process. It is null if the system has
  // no C.UTF-8 locale, which callers must check.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

// The one character `bytes` spell out exactly, or -1.
std::int64_t decode_exactly(converter& decoder, const char* bytes, std::size_t length) noexcept {
  // Clears whatever an earlier, failed decode left behind, so that each call stands alone.
  decoder.reset();
  unsigned char out[8];
  char* cursor = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  const char* in = bytes;
  std::size_t in_left = length;
  // The buffer has room for two characters so that a second one would show: exactly four of the
  // eight bytes must be used. A lone Shift_JIS lead byte such as 0x81 is an incomplete character
  // and gives -1.
  if (decoder.run(in, in_left, cursor, out_left) != 0 || in_left != 0 ||
      out_left != sizeof out - 4) {
    return -1;
  }
  std::uint32_t c;
  std::memcpy(&c, out, sizeof c);
  return c;
}

// The bytes of `c` in the encoding; 0 when it has none.
std::size_t encode_one(converter& encoder, std::uint32_t c, char* out,
                       std::size_t capacity) noexcept {
  encoder.reset();
  char in_bytes[4];
  std::memcpy(in_bytes, &c, sizeof c);
  const char* in = in_bytes;
  std::size_t in_left = sizeof in_bytes;
  char* cursor = out;
  std::size_t out_left = capacity;
  // The closing bytes count towards the length too, so a character that needs a shift sequence is
  // longer than its code alone.
  if (encoder.run(in, in_left, cursor, out_left) != 0 || in_left != 0 ||
      encoder.finish(cursor, out_left) != 0) {
    return 0;
  }
  return capacity - out_left;
}

bool is_pure_character(std::int64_t c) noexcept {
  return c >= 0;
}

}  // namespace

// Starts from an identity map with empty classes, which is also the result when a converter or the
// locale cannot be opened. Callers can recognise that failure by the classes all being zero.
encoding_tables compute_encoding_tables(const encoding& e) {
  encoding_tables tables{};
  for (int b = 0; b < 256; ++b) {
    tables.upcase[b] = static_cast<std::uint8_t>(b);
  }
  const std::string name(e.name);
  converter decoder(kCodePoints, name.c_str());
  converter encoder(name.c_str(), kCodePoints);
  locale_t locale = unicode_locale();
  if (!decoder.valid() || !encoder.valid() || locale == locale_t{}) {
    return tables;
  }
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::int64_t c = decode_exactly(decoder, &byte, 1);
    if (!is_pure_character(c)) {
      continue;
    }
    const auto wc = static_cast<wint_t>(c);
    if (iswupper_l(wc, locale)) {
      tables.classes[b] |= kUpperClass;
    }
    if (iswlower_l(wc, locale)) {
      tables.classes[b] |= kLowerClass;
    }
    const auto upper = static_cast<std::uint32_t>(towupper_l(wc, locale));
    char encoded[8];
    // Replaces the byte only if its upper case is also a single byte. In ISO-8859-1, 0xE9 becomes
    // 0xC9, but 0xFF stays because U+0178 has no code there; in WINDOWS-1252 the same 0xFF becomes
    // 0x9F.
    if (upper != c && encode_one(encoder, upper, encoded, sizeof encoded) == 1) {
      tables.upcase[b] = static_cast<std::uint8_t>(encoded[0]);
    }
  }
  return tables;
}

// from_name must come before conversion, whose initialiser uses it. It is kept as a string because
// the decoder may be opened much later, in convert.
struct text_conversion::state {
  state(const encoding& from, const encoding& to)
      : from_name(from.name), conversion(std::string(to.name).c_str(), from_name.c_str()) {}
  std::string from_name;
  converter conversion;
  // Opened on the first EILSEQ: tells bad input from a missing character.
  std::optional<converter> decoder;
};

text_conversion::text_conversion(const encoding& from, const encoding& to)
    : state_(std::make_unique<state>(from, to)) {}
text_conversion::~text_conversion() = default;
text_conversion::text_conversion(text_conversion&& other) noexcept = default;
text_conversion& text_conversion::operator=(text_conversion&& other) noexcept = default;

// Sets *written only on success; after a failure the destination may already hold part of the
// result. The object can be used again, since each call starts with a reset, but not by two
// threads at once because the handles and the decoder are shared state.
status text_conversion::convert(const void* source, std::size_t source_length, void* destination,
                                std::size_t capacity, std::size_t* written) noexcept {
  converter& conversion = state_->conversion;
  if (!conversion.valid()) {
    return conversion.short_of_memory() ? status_code::out_of_memory
                                        : status_code::unknown_encoding;
  }
  conversion.reset();
  const char* in = static_cast<const char*>(source);
  std::size_t in_left = source_length;
  char* out = static_cast<char*>(destination);
  std::size_t out_left = capacity;
  int error = conversion.run(in, in_left, out, out_left);
  if (error == 0) {
    // Flushing makes sense only once the whole source has been converted, and its own error goes
    // through the same switch.
    error = conversion.finish(out, out_left);
  }
  switch (error) {
    case 0:
      *written = capacity - out_left;
      return status_code::ok;
    case E2BIG:
      return status_code::destination_full;
    case EILSEQ: {
      // glibc says EILSEQ both for bad input and for a character the
      // destination lacks; decoding the source alone tells them apart.
      if (!state_->decoder) {
        // Built in place because a converter cannot be copied, then kept for later calls.
        state_->decoder.emplace(kCodePoints, state_->from_name.c_str());
      }
      converter& decoder = *state_->decoder;
      if (!decoder.valid()) {
        return decoder.short_of_memory() ? status_code::out_of_memory : status_code::invalid_source;
      }
      decoder.reset();
      const char* probe = static_cast<const char*>(source);
      std::size_t probe_left = source_length;
      // Each round decodes up to 64 characters into a sink that is thrown away. E2BIG only means
      // the sink is full, so the next round goes on where this one stopped, without a reset.
      while (probe_left > 0) {
        char sink[256];
        char* sink_cursor = sink;
        std::size_t sink_left = sizeof sink;
        int probe_error = decoder.run(probe, probe_left, sink_cursor, sink_left);
        if (probe_error != 0 && probe_error != E2BIG) {
          return status_code::invalid_source;
        }
      }
      // The whole source decoded, so the fault lies with a character that the destination encoding
      // lacks.
      return status_code::unrepresentable;
    }
    default:
      // Includes EINVAL, which iconv gives when the source ends in the middle of a character.
      return status_code::invalid_source;
  }
}

status convert_text(const void* source, std::size_t source_length, const encoding& from,
                    void* destination, std::size_t capacity, const encoding& to,
                    std::size_t* written) noexcept {
  // Constructing the conversion allocates and may throw, while this function is noexcept.
  try {
    return text_conversion(from, to).convert(source, source_length, destination, capacity, written);
  } catch (const std::bad_alloc&) {
    return status_code::out_of_memory;
  }
}

status upcase_characters(char* buffer, std::size_t length, const encoding& e) noexcept {
  std::string name;
  try {
    name = e.name;
  } catch (const std::bad_alloc&) {
    return status_code::out_of_memory;
  }
  converter decoder(kCodePoints, name.c_str());
  converter encoder(name.c_str(), kCodePoints);
  // Checked before the buffer is touched. Other reasons for not opening, such as an unknown
  // encoding, leave the text as it is and return ok.
  if (decoder.short_of_memory() || encoder.short_of_memory()) {
    return status_code::out_of_memory;
  }
  locale_t locale = unicode_locale();
  if (!decoder.valid() || !encoder.valid() || locale == locale_t{}) {
    return status_code::ok;
  }
  std::size_t at = 0;
  while (at < length) {
    // Room for exactly one character: iconv stops after it.
    unsigned char out[4];
    char* cursor = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    const char* in = buffer + at;
    std::size_t in_left = length - at;
    decoder.reset();
    // The result is ignored because E2BIG is normal here when more text follows the first
    // character. The advanced pointers tell what happened.
    decoder.run(in, in_left, cursor, out_left);
    const auto consumed = static_cast<std::size_t>(in - (buffer + at));
    if (consumed == 0 || out_left != 0) {
      ++at;  // not a character of its own: left as it is
      continue;
    }
    std::uint32_t c;
    std::memcpy(&c, out, sizeof c);
    const auto upper = static_cast<std::uint32_t>(towupper_l(static_cast<wint_t>(c), locale));
    char encoded[8];
    // Overwrites in place only at equal length. In UTF-8, C3 A9 becomes C3 89, but C4 B1 (dotless
    // i) stays because its upper case is the single byte 49.
    if (upper != c && encode_one(encoder, upper, encoded, sizeof encoded) == consumed) {
      std::memcpy(buffer + at, encoded, consumed);
    }
    // Steps over the whole character, so its trailing bytes are never decoded as characters of
    // their own.
    at += consumed;
  }
  return status_code::ok;
}

}  // namespace hostsim
