// One run of `eurox read` for the invariant (invariant_oracle.hpp), described
// by a few bytes and expanded into its input and arguments, shaped around the
// places where faults live: the reader's 256 KiB blocks (a record that
// starts a few bytes before or after k × 256 KiB, a cell of k × 256 KiB ± a
// few bytes, the last record with or without its line end), byte order
// marks, UTF-16 named or known by its mark, long cells of 3- and 4-byte
// characters, a quote that is never closed, CR LF, gzip and zstd.
//
// The same description drives the end-to-end test (random descriptions from
// a fixed seed, and a few written out) and the fuzz target (the engine's
// bytes), so that a case either finds can be replayed by the other.
//
// Layout: byte 0 the mode and the text's form, byte 1 the columns, line ends
// and packing, byte 2 the options; then tokens, one byte each, some with two
// bytes of parameters after them:
//   0x00-0x7F  a cell (or line) from kPalette
//   0x80-0x9F  the record ends (CSV with a delimiter given)
//   0xA0-0xBF  a long cell: kind (x, €, 𝄞, digits), quoted, size; then a
//              signed byte: 26 to 41 bytes, k × 256 KiB (k 1, 2) or 64 KiB,
//              + the byte
//   0xC0-0xDF  filler records up to offset k × 256 KiB or k × 64 KiB (k 1 to
//              4) + a signed byte of the text
//   0xE0-0xF7  the record ends
//   0xF8-0xFF  a quote that is never closed (no quote follows in the text)
// The generated text is always CSV by RFC 4180 (quotes only around whole
// cells, doubled inside), but for that last quote.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if EUROX_DECOMPRESSION
#include <zlib.h>
#include <zstd.h>
#endif

namespace invariant {

inline constexpr std::size_t kBlock = 256 * 1024;  // the tool's read block
// What the delimiter is found in, and the UTF-16 read block.
inline constexpr std::size_t kSample = 64 * 1024;
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Bounds a case's text, whatever the description asks for.
inline constexpr std::size_t kMostText = 3 * 1024 * 1024;

// How the text reaches the tool. A mark is in the text as the UTF-8 mark, as
// the tool reads UTF-16 (converted into UTF-8, the mark with it).
enum class text_form : std::uint8_t {
  utf8,
  utf8_mark,
  utf16le_mark,
  utf16be_mark,
  utf16le_named,        // --input-encoding UTF-16LE, no mark
  utf16be_named,        // --input-encoding UTF-16BE, no mark
  utf16_named_le_mark,  // --input-encoding UTF-16, the mark says which
  utf16_named_be_mark,
};

enum class packing : std::uint8_t { plain, gzip, zstd };

inline bool has_mark(text_form form) {
  return form == text_form::utf8_mark || form == text_form::utf16le_mark ||
         form == text_form::utf16be_mark || form == text_form::utf16_named_le_mark ||
         form == text_form::utf16_named_be_mark;
}

inline bool is_utf16(text_form form) {
  return form != text_form::utf8 && form != text_form::utf8_mark;
}

inline bool little_endian(text_form form) {
  return form == text_form::utf16le_mark || form == text_form::utf16le_named ||
         form == text_form::utf16_named_le_mark;
}

struct case_settings {
  bool csv = true;
  char delimiter = ';';
  bool find_delimiter = false;  // --delimiter auto
  text_form form = text_form::utf8;
  packing pack = packing::plain;
  bool crlf = false;
  std::vector<bool> chosen = std::vector<bool>(4);  // columns 1 to 4
  std::optional<std::string> missing;               // --missing
  bool na_dash = false;                             // --na -
  bool two_decimals = false;                        // --output-decimals 2
  unsigned jobs = 1;
};

struct run_case {
  case_settings settings;
  // As the tool reads it: UTF-8, with the mark when the form has one.
  std::string text;
};

// The arguments after "read".
inline std::vector<std::string> arguments(const case_settings& s) {
  std::vector<std::string> args;
  switch (s.form) {
    case text_form::utf16le_named:
      args = {"--input-encoding", "UTF-16LE"};
      break;
    case text_form::utf16be_named:
      args = {"--input-encoding", "UTF-16BE"};
      break;
    case text_form::utf16_named_le_mark:
    case text_form::utf16_named_be_mark:
      args = {"--input-encoding", "UTF-16"};
      break;
    default:
      break;
  }
  if (s.csv) {
    // Each cell is held to its reading alone in the line mode, which reads
    // the European notation: the CSV mode's notation per column is another
    // invariant's.
    args.insert(args.end(), {"--csv", "--notation", "european", "--delimiter"});
    args.emplace_back(s.find_delimiter      ? "auto"
                      : s.delimiter == '\t' ? "\\t"
                                            : std::string(1, s.delimiter));
    std::string columns;
    for (std::size_t c = 0; c < s.chosen.size(); ++c) {
      if (s.chosen[c]) {
        columns += (columns.empty() ? "" : ",") + std::to_string(c + 1);
      }
    }
    args.insert(args.end(), {"--columns", columns});
  }
  if (s.missing) {
    args.insert(args.end(), {"--missing", *s.missing});
  }
  if (s.na_dash) {
    args.insert(args.end(), {"--na", "-"});
  }
  if (s.two_decimals) {
    args.insert(args.end(), {"--output-decimals", "2"});
  }
  args.insert(args.end(), {"--jobs", std::to_string(s.jobs)});
  return args;
}

// UTF-8 (valid: the generator writes no other) in UTF-16.
inline std::string utf16_of(std::string_view utf8, bool little) {
  std::string out;
  const auto unit = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t c = length == 1   ? lead
                      : length == 2 ? lead & 0x1F
                      : length == 3 ? lead & 0x0F
                                    : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
      c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// The text as the tool's output holds it in CSV mode, or its input in any
// mode: in the input's UTF-16, when it is UTF-16.
inline std::string in_form(std::string_view utf8, text_form form) {
  return is_utf16(form) ? utf16_of(utf8, little_endian(form)) : std::string(utf8);
}

// Whether this build reads compressed input; where it does not, a case
// asking for it is read plain.
inline constexpr bool kCanPack = EUROX_DECOMPRESSION != 0;

inline std::string packed(std::string bytes, packing pack) {
#if EUROX_DECOMPRESSION
  if (pack == packing::gzip) {
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
      throw std::runtime_error("deflate failed");
    }
    return out;
  }
  if (pack == packing::zstd) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 1);
    if (ZSTD_isError(size)) {
      throw std::runtime_error(ZSTD_getErrorName(size));
    }
    out.resize(size);
    return out;
  }
#else
  (void)pack;
#endif
  return bytes;
}

// The bytes the tool is given.
inline std::string input_of(const run_case& c) {
  return packed(in_form(c.text, c.settings.form), c.settings.pack);
}

// Amounts of every form, placeholders, refusals, texts beyond ASCII and
// quoted cells with delimiters, doubled quotes and a line break inside.
inline constexpr std::string_view kPalette[] = {
    "12,50",
    "-1.234,56",
    "\xE2\x82\xAC"
    "7,5",
    "(99,95)",
    "12,50 EUR",
    "1.234.567,891",
    "370.00",
    "1.234",
    "7",
    "-42",
    "(5)",
    "\xE2\x82\xAC"
    "12",
    "-",
    "",
    "x",
    "  42  ",
    "\xC3\x9C\xE2\x82\xAC\xF0\x9D\x84\x9E",
    "\xE2\x82\xAC",
    "\"12,50\"",
    "\"a;b,c\t|d\"",
    "\"say \"\"hi\"\"\"",
    "\"Zeile 1\nZeile 2\"",
};
inline constexpr std::size_t kPaletteSize = sizeof kPalette / sizeof kPalette[0];

namespace detail {

class byte_reader {
 public:
  explicit byte_reader(std::string_view bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  std::uint8_t next() { return empty() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

class text_writer {
 public:
  text_writer(const case_settings& s, std::size_t cells_a_record)
      : s_(s), eol_(s.crlf ? "\r\n" : "\n"), cells_(cells_a_record) {}

  std::string text;
  bool unclosed = false;  // from here on no quote is written

  std::size_t records() const { return records_; }
  std::size_t cells_in_record() const { return in_record_; }
  bool full() const { return text.size() >= kMostText; }

  void cell(std::string_view raw) {
    if (!s_.csv) {
      line(raw);
      return;
    }
    if (in_record_ > 0 && !glued_) {
      text += s_.delimiter;
    }
    put(raw);
    if (!glued_) {
      ++in_record_;
    }
    glued_ = false;
    if (s_.find_delimiter && in_record_ == cells_) {
      end_record();
    }
  }
  void end_record() {
    if (in_record_ > 0) {
      text += eol_;
      in_record_ = 0;
      ++records_;
    }
    glued_ = false;
  }
  // The quote opens a cell, which the next cell's bytes go on (or which
  // ends the input); in line mode it is a line of one quote, which means
  // nothing there.
  void quote_never_closed() {
    if (!s_.csv) {
      line("\"");
      return;
    }
    if (unclosed) {
      return;
    }
    if (in_record_ > 0) {
      text += s_.delimiter;
    }
    text += '"';
    unclosed = true;
    glued_ = true;
    ++in_record_;
  }
  // Records of filler up to `target` bytes of text; none when it lies too
  // close ahead.
  void fill_to(std::size_t target) {
    if (s_.csv && s_.find_delimiter && in_record_ > 0) {
      return;  // every record has its count of cells
    }
    end_record();
    const std::string lead = filler_lead();
    const std::size_t fixed = lead.size() + eol_.size();
    const std::size_t per = fixed + filler_pad();
    if (target > kMostText || target < text.size() + fixed + 1) {
      return;
    }
    const std::size_t gap = target - text.size();
    std::size_t count = gap / per;
    std::size_t last = gap % per;
    if (last != 0 && last < fixed + 1) {
      if (count == 0) {
        return;
      }
      --count;
      last += per;
    }
    for (std::size_t i = 0; i < count; ++i) {
      filler(lead, filler_pad());
    }
    if (last != 0) {
      filler(lead, last - fixed);
    }
  }
  void finish(bool last_end) {
    if (s_.csv) {
      end_record();
    }
    if (!last_end && text.ends_with(eol_)) {
      text.resize(text.size() - eol_.size());
    }
  }

 private:
  // A filler record's last cell; in line mode the length of kFillerAmount.
  std::size_t filler_pad() const { return s_.csv ? 60 : kFillerAmount.size(); }
  static constexpr std::string_view kFillerAmount = "1.234.567,89";

  void line(std::string_view raw) {
    put(raw);
    text += eol_;
    ++records_;
  }
  // After a quote never closed, no quote.
  void put(std::string_view raw) {
    if (!unclosed) {
      text += raw;
      return;
    }
    for (const char c : raw) {
      if (c != '"') {
        text += c;
      }
    }
  }
  // A filler record: "7" for every cell but the last, a cell of 'x' padding
  // it to its length; in line mode an amount, or 'x' for the last.
  std::string filler_lead() const {
    if (!s_.csv) {
      return {};
    }
    std::string lead;
    const std::size_t cells = s_.find_delimiter ? cells_ : 2;
    for (std::size_t c = 1; c < cells; ++c) {
      lead += "7";
      lead += s_.delimiter;
    }
    return lead;
  }
  void filler(const std::string& lead, std::size_t pad) {
    if (!s_.csv && pad == filler_pad()) {
      text += kFillerAmount;
    } else {
      text += lead;
      text.append(pad, 'x');
    }
    text += eol_;
    ++records_;
  }

  const case_settings& s_;
  const std::string eol_;
  const std::size_t cells_;
  std::size_t in_record_ = 0;
  std::size_t records_ = 0;
  bool glued_ = false;  // the next cell goes on the quote just written
};

inline constexpr std::string_view kCandidates = ";,\t|";

// A palette cell as the case writes it. With the delimiter to be found, the
// text holds no other delimiter at all, not even in quotes (the finder,
// trying another, takes a quote inside a cell of its own as a byte): a quoted
// cell has the delimiter in their place, any other such cell is "7".
inline std::string cell_for(const case_settings& s, std::string_view raw) {
  if (!s.find_delimiter || raw.find_first_of(kCandidates) == std::string_view::npos) {
    return std::string(raw);
  }
  if (!raw.starts_with('"')) {
    return "7";
  }
  std::string cell(raw);
  for (char& c : cell) {
    if (kCandidates.find(c) != std::string_view::npos) {
      c = s.delimiter;
    }
  }
  return cell;
}

// k units and a signed byte.
inline std::size_t near(std::size_t k, std::size_t unit, std::uint8_t delta) {
  return static_cast<std::size_t>(static_cast<std::int64_t>(k * unit) +
                                  static_cast<std::int8_t>(delta));
}

// A long cell's bytes: `length` bytes of its kind's character (the last
// ones 'x' where a character would not fit), quoted when asked.
inline std::string long_cell(std::uint8_t kind, bool quoted, std::size_t length) {
  static constexpr std::string_view kChars[] = {"x", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E", "1"};
  const std::string_view c = kChars[kind % 4];
  std::string content;
  content.reserve(length + 2);
  while (content.size() + c.size() <= length) {
    content += c;
  }
  content.append(length - content.size(), 'x');
  return quoted ? "\"" + content + "\"" : content;
}

}  // namespace detail

// The case a description stands for. Any bytes are a description.
inline run_case expand(std::string_view description) {
  detail::byte_reader in(description);
  static constexpr char kDelimiters[] = {';', ',', '\t', '|'};
  run_case c;
  case_settings& s = c.settings;
  const std::uint8_t form = in.next();
  const std::uint8_t layout = in.next();
  const std::uint8_t options = in.next();
  s.csv = (form & 3) != 0;
  s.delimiter = kDelimiters[(form >> 2) & 3];
  s.find_delimiter = s.csv && (form & 0x10) != 0;
  // With the delimiter to be found, every record has this many cells.
  const std::size_t cells = s.find_delimiter ? 1 + (options >> 6) : 4;
  if (s.find_delimiter && (s.delimiter == ',' || cells == 1)) {
    // A ',' beside amounts leaves doubt; where no record splits, the tool
    // takes ';'.
    s.delimiter = ';';
  }
  s.form = static_cast<text_form>(form >> 5);
  s.crlf = (layout & 0x10) != 0;
  const bool last_end = (layout & 0x20) == 0;
  s.pack =
      kCanPack && (layout >> 6) >= 2 ? static_cast<packing>((layout >> 6) - 1) : packing::plain;
  static constexpr std::string_view kMissing[] = {"NA", "n;a", "\"?\""};
  if ((options & 3) != 0) {
    s.missing = std::string(kMissing[(options & 3) - 1]);
  }
  s.na_dash = (options & 4) != 0;
  s.two_decimals = (options & 8) != 0;
  static constexpr unsigned kJobs[] = {1, 1, 2, 4};
  s.jobs = kJobs[(options >> 4) & 3];
  unsigned columns = layout & 0xF;
  if (s.find_delimiter) {
    columns &= (1u << cells) - 1;
  }
  if (columns == 0) {
    columns = 1;
  }
  for (std::size_t col = 0; col < 4; ++col) {
    s.chosen[col] = s.csv && ((columns >> col) & 1) != 0;
  }

  detail::text_writer out(s, cells);
  if (has_mark(s.form)) {
    out.text += kUtf8Mark;
  }
  // The first records are short ones of whole cells: in CSV mode the first
  // has every chosen column, and with the delimiter to be found the first
  // two are there for the finder.
  const std::size_t opening = !s.csv ? 0 : s.find_delimiter ? 2 : 1;
  const auto short_cell = [&](std::uint8_t t) {
    return detail::cell_for(s, kPalette[t % kPaletteSize]);
  };
  // An opening record of one empty cell would be an empty line, no record.
  const auto opening_cell = [&](std::uint8_t t) {
    const std::string raw = short_cell(t);
    return raw.empty() ? std::string("7") : raw;
  };
  while (!in.empty() && !out.full()) {
    const std::uint8_t t = in.next();
    if (out.records() < opening) {
      if (t < 0x80) {
        out.cell(opening_cell(t));
        if (out.cells_in_record() == cells) {
          out.end_record();
        }
      }
      continue;
    }
    if (t < 0x80) {
      out.cell(short_cell(t));
    } else if (t < 0xA0 || (t >= 0xE0 && t < 0xF8)) {
      if (!s.find_delimiter) {
        out.end_record();
      }
    } else if (t < 0xC0) {
      const std::size_t size = (t >> 3) & 3;
      const std::uint8_t b = in.next();
      const std::size_t length = size == 0   ? 26 + b % 16
                                 : size == 3 ? detail::near(1, kSample, b)
                                             : detail::near(size, kBlock, b);
      out.cell(detail::long_cell(t & 3, (t & 4) != 0, length));
    } else if (t < 0xE0) {
      const std::uint8_t b = in.next();
      out.fill_to(detail::near(1 + (t & 3), (t & 4) != 0 ? kSample : kBlock, b));
    } else {
      out.quote_never_closed();
    }
  }
  if (s.csv) {
    while (out.records() < opening) {
      out.cell(opening_cell(0x08));  // "7"
      if (out.cells_in_record() == cells) {
        out.end_record();
      }
    }
  }
  out.finish(last_end);
  c.text = std::move(out.text);
  return c;
}

// A description built token by token, for the cases written out in the test.
class description {
 public:
  description(std::uint8_t form, std::uint8_t layout, std::uint8_t options)
      : bytes_{static_cast<char>(form), static_cast<char>(layout), static_cast<char>(options)} {}

  description& cell(std::size_t palette_index) { return put(palette_index); }
  description& cells(std::size_t palette_index, int count) {
    for (int i = 0; i < count; ++i) {
      put(palette_index);
    }
    return *this;
  }
  description& end() { return put(0x80); }
  // kind: 0 'x', 1 '€', 2 '𝄞', 3 digits; size: 0 26 + delta % 16 bytes,
  // 1 and 2 that many blocks + delta bytes, 3 64 KiB + delta bytes.
  description& long_cell(unsigned kind, bool quoted, unsigned size, int delta) {
    put(0xA0 | (size & 3) << 3 | (quoted ? 4 : 0) | (kind & 3));
    return put(static_cast<std::uint8_t>(static_cast<std::int8_t>(delta)));
  }
  // Up to k (1 to 4) blocks, or k × 64 KiB, + delta bytes.
  description& fill_to(unsigned k, int delta, bool quarter_blocks = false) {
    put(0xC0 | (quarter_blocks ? 4 : 0) | ((k - 1) & 3));
    return put(static_cast<std::uint8_t>(static_cast<std::int8_t>(delta)));
  }
  description& quote_never_closed() { return put(0xF8); }
  const std::string& bytes() const { return bytes_; }

 private:
  description& put(std::size_t byte) {
    bytes_ += static_cast<char>(byte);
    return *this;
  }
  std::string bytes_;
};

}  // namespace invariant
