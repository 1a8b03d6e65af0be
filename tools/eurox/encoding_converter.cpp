/*
 * Turns fields from one encoding into another through iconv, with quicker ways where they give the
 * same text. The constructor finds out which apply: nothing to do for equal names, plain ASCII
 * handed back as it is, or a character table for UTF-8 input. convert tries them in that order
 * before it falls back to iconv, and asks classify_failure for the reason when that fails too.
 * Text made by the table or by iconv lies in scratch_, which later conversions reuse.
 */
#include "encoding_converter.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace eurox {
namespace {

// The value iconv_open returns on failure; here it also marks a descriptor that was not opened or
// has been moved away.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
const std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// The encoding whose every text iconv can produce, used to test input validity.
constexpr char kUniversalEncoding[] = "UTF-32LE";

// Ignores ASCII case and nothing else: utf-8 equals UTF-8, but utf8 does not.
bool same_name(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) {
      return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    };
    if (upper(a[i]) != upper(b[i])) {
      return false;
    }
  }
  return true;
}

bool is_ascii(std::string_view text) noexcept {
  const char* p = text.data();
  std::size_t n = text.size();
  // Gathers the bits of all bytes and tests the high ones once at the end. memcpy allows a word to
  // be read at any alignment; the tail bytes land in the low byte, which the mask covers too.
  // Empty text counts as ASCII.
  std::uint64_t high = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    high |= word;
  }
  for (; n > 0; ++p, --n) {
    high |= static_cast<unsigned char>(*p);
  }
  return (high & 0x8080808080808080ull) == 0;
}

// Converts all of `text` with a fresh state; nullopt-like false on any failure.
bool convert_whole(iconv_t descriptor, std::string_view text, std::string& out) {
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  out.assign(text.size() * 8 + 16, '\0');
  char* source = const_cast<char*>(text.data());
  std::size_t source_left = text.size();
  char* target = out.data();
  std::size_t room = out.size();
  // The second call, without a source, writes the closing shift sequence of a stateful encoding.
  // Running out of room counts as a failure as well.
  if (iconv(descriptor, &source, &source_left, &target, &room) == kIconvFailed ||
      iconv(descriptor, nullptr, nullptr, &target, &room) == kIconvFailed) {
    return false;
  }
  // room is what was left unused: 2 input bytes get 32 bytes of space, and if 4 are written, room
  // is 28 and 4 remain.
  out.resize(out.size() - room);
  return true;
}

// Whether every ASCII byte, alone and in a run, converts to itself.
bool ascii_converts_to_itself(iconv_t descriptor) {
  std::string all(128, '\0');
  for (int b = 0; b < 128; ++b) {
    all[static_cast<std::size_t>(b)] = static_cast<char>(b);
  }
  std::string out;
  if (!convert_whole(descriptor, all, out) || out != all) {
    return false;
  }
  for (char b : all) {
    if (!convert_whole(descriptor, std::string_view(&b, 1), out) || out.size() != 1 ||
        out[0] != b) {
      return false;
    }
  }
  return true;
}

}  // namespace

encoding_converter::encoding_converter(std::string_view from, std::string_view to)
    : from_(from), to_(to), same_encoding_(same_name(from, to)) {
  if (same_encoding_) {
    return;
  }
  descriptor_ = iconv_open(to_.c_str(), from_.c_str());
  if (descriptor_ == kNoDescriptor) {
    throw std::invalid_argument("cannot convert from " + from_ + " to " + to_);
  }
  ascii_unchanged_ = ascii_converts_to_itself(descriptor_);
  // The table needs the ASCII test to have passed, because convert_with_table copies bytes below
  // 0x80 straight through.
  if (ascii_unchanged_ && same_name(from_, "UTF-8")) {
    build_utf8_table();
  }
}

void encoding_converter::build_utf8_table() {
  // Decodes from the target encoding back to code points. If it cannot be opened, the table stays
  // empty and convert uses iconv.
  const iconv_t decoder = iconv_open(kUniversalEncoding, to_.c_str());
  if (decoder == kNoDescriptor) {
    return;
  }
  std::vector<std::uint16_t> table(0x10000, 0);
  bool single_byte = true;
  std::string decoded;
  std::string encoded;
  for (int b = 0x80; b < 0x100 && single_byte; ++b) {
    const char byte = static_cast<char>(b);
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(&byte);
    std::size_t source_left = 1;
    char point_bytes[8];
    char* target = point_bytes;
    std::size_t room = sizeof point_bytes;
    // EILSEQ marks a byte that stands for no character and merely gets no entry; any other error
    // gives up the table.
    if (iconv(decoder, &source, &source_left, &target, &room) == kIconvFailed) {
      // A byte that only begins a character: not a single-byte encoding.
      single_byte = errno == EILSEQ;
      continue;
    }
    // Anything but exactly one UTF-32 unit for the byte rules the table out.
    if (room != sizeof point_bytes - 4) {
      single_byte = false;
      continue;
    }
    std::uint32_t point = 0;
    // The bytes are little-endian, so the last is the highest: E9 00 00 00 gives U+00E9.
    for (int i = 3; i >= 0; --i) {
      point = (point << 8) | static_cast<unsigned char>(point_bytes[i]);
    }
    // These get no entry: ASCII is copied without the table, points from U+10000 up lie outside
    // it, and surrogates have no valid UTF-8 form.
    if (point < 0x80 || point >= 0x10000 || (point >= 0xD800 && point < 0xE000)) {
      continue;
    }
    // The byte iconv gives for the character, not the byte it came from.
    encoded.clear();
    // Writes the point as UTF-8: U+00E9 becomes C3 A9, U+20AC becomes E2 82 AC.
    if (point < 0x800) {
      encoded.push_back(static_cast<char>(0xC0 | (point >> 6)));
    } else {
      encoded.push_back(static_cast<char>(0xE0 | (point >> 12)));
      encoded.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    }
    encoded.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    if (convert_whole(descriptor_, encoded, decoded) && decoded.size() == 1) {
      // Adding 1 keeps 0 free for unmapped points; byte 0xFF is stored as 256, so an entry needs
      // more than 8 bits.
      table[point] = static_cast<std::uint16_t>(static_cast<unsigned char>(decoded[0]) + 1);
    }
  }
  iconv_close(decoder);
  if (single_byte) {
    utf8_table_ = std::move(table);
  }
}

bool encoding_converter::convert_with_table(std::string_view field, std::size_t& length) {
  // A character takes at least one input byte and gives exactly one output byte, so the field's
  // size is room enough.
  if (scratch_.size() < field.size()) {
    scratch_.resize(field.size());
  }
  const auto* p = reinterpret_cast<const unsigned char*>(field.data());
  const unsigned char* const end = p + field.size();
  char* out = scratch_.data();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      *out++ = static_cast<char>(lead);
      ++p;
      continue;
    }
    std::uint32_t point = 0;
    // Leads C0 and C1 could only begin overlong forms, so they fall through to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      point = (std::uint32_t{lead & 0x1Fu} << 6) | (p[1] & 0x3Fu);
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
               (p[2] & 0xC0) == 0x80) {
      // For example, E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
      point = (std::uint32_t{lead & 0x0Fu} << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (point < 0x800) {
        return false;  // overlong: iconv tells what is wrong
      }
      p += 3;
    } else {
      // Cut-off sequences, stray continuation bytes and four-byte characters end here; convert
      // then starts the field over with iconv.
      return false;
    }
    const std::uint16_t mapped = utf8_table_[point];
    if (mapped == 0) {
      return false;
    }
    *out++ = static_cast<char>(mapped - 1);
  }
  length = static_cast<std::size_t>(out - scratch_.data());
  return true;
}

encoding_converter::encoding_converter(encoding_converter&& other) noexcept
    : from_(std::move(other.from_)),
      to_(std::move(other.to_)),
      same_encoding_(other.same_encoding_),
      ascii_unchanged_(other.ascii_unchanged_),
      descriptor_(other.descriptor_),
      validity_probe_(other.validity_probe_),
      scratch_(std::move(other.scratch_)),
      utf8_table_(std::move(other.utf8_table_)) {
  // Both objects run the destructor, so the moved-from one must give up the descriptors or they
  // would be closed twice.
  other.descriptor_ = kNoDescriptor;
  other.validity_probe_ = kNoDescriptor;
}

encoding_converter::~encoding_converter() {
  if (descriptor_ != kNoDescriptor) {
    iconv_close(descriptor_);
  }
  if (validity_probe_ != kNoDescriptor) {
    iconv_close(validity_probe_);
  }
}

encoding_converter::result encoding_converter::convert(std::string_view field) {
  // The text returned here is the caller's own bytes, not scratch_, so it lives only as long as
  // they do.
  if (same_encoding_ || (ascii_unchanged_ && is_ascii(field))) {
    return {hostsim::status_code::ok, field};
  }
  if (std::size_t length = 0; !utf8_table_.empty() && convert_with_table(field, length)) {
    return {hostsim::status_code::ok, std::string_view(scratch_.data(), length)};
  }
  // An earlier field may have failed midway and left a shift state behind.
  iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
  // Four bytes per input byte covers every host encoding; grow should a
  // stateful one need more.
  const std::size_t wanted = field.size() * 4 + 16;
  if (scratch_.size() < wanted) {
    scratch_.resize(wanted);
  }
  char* source = const_cast<char*>(field.data());
  std::size_t source_left = field.size();
  char* target = scratch_.data();
  std::size_t room = scratch_.size();
  bool flushing = false;
  // Converts until the source is used up, then goes round again without a source to flush the
  // shift state. On E2BIG iconv has already advanced source and target, so the next round resumes
  // where the last one stopped.
  for (;;) {
    const std::size_t done = flushing ? iconv(descriptor_, nullptr, nullptr, &target, &room)
                                      : iconv(descriptor_, &source, &source_left, &target, &room);
    if (done != kIconvFailed) {
      if (flushing) {
        break;
      }
      flushing = true;
      continue;
    }
    if (errno != E2BIG) {
      return {classify_failure(field), {}};
    }
    // resize may move the buffer, so target is rebuilt from the number of bytes written.
    const std::size_t used = static_cast<std::size_t>(target - scratch_.data());
    scratch_.resize(scratch_.size() * 2);
    target = scratch_.data() + used;
    room = scratch_.size() - used;
  }
  return {hostsim::status_code::ok,
          std::string_view(scratch_.data(), static_cast<std::size_t>(target - scratch_.data()))};
}

hostsim::status encoding_converter::classify_failure(std::string_view field) {
  if (validity_probe_ == kNoDescriptor) {
    validity_probe_ = iconv_open(kUniversalEncoding, from_.c_str());
    if (validity_probe_ == kNoDescriptor) {
      return hostsim::status_code::invalid_source;
    }
  }
  std::string decoded;
  // A field that decodes to UTF-32 was valid, so the failure is put down to the target encoding;
  // otherwise the input itself is at fault.
  return convert_whole(validity_probe_, field, decoded) ? hostsim::status_code::unrepresentable
                                                        : hostsim::status_code::invalid_source;
}

bool splits_lines_bytewise(std::string_view encoding) {
  const iconv_t descriptor = iconv_open(kUniversalEncoding, std::string(encoding).c_str());
  if (descriptor == kNoDescriptor) {
    return false;
  }
  std::string out;
  // The explicit length keeps the zero bytes, at which a plain literal would end. UTF-16 yields
  // false, since a lone byte is only half a unit.
  const bool lf = convert_whole(descriptor, "\n", out) && out == std::string_view("\n\0\0\0", 4);
  const bool cr = convert_whole(descriptor, "\r", out) && out == std::string_view("\r\0\0\0", 4);
  iconv_close(descriptor);
  return lf && cr;
}

}  // namespace eurox
