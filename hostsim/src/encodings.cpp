#include "hostsim/encodings.hpp"

#include <algorithm>
#include <array>

namespace hostsim {
namespace {

// Names as glibc's iconv spells them; ids are the host's own. The aliases are
// the spellings users type (iconv knows them too, but MACROMAN and MAC-ROMAN,
// which only the host's name reaches it as), so that every place that takes
// an encoding name accepts the same ones.
constexpr std::array<encoding, 31> kEncodings{{
    {encoding_id::iso_8859_1, "ISO-8859-1", 1, 1, {"ISO8859-1", "ISO_8859-1", "LATIN1", "L1"}},
    {encoding_id::windows_1252, "WINDOWS-1252", 1, 1, {"CP1252"}},
    {encoding_id::iso_8859_15,
     "ISO-8859-15",
     1,
     1,
     {"ISO8859-15", "ISO_8859-15", "LATIN-9", "LATIN9"}},
    {encoding_id::iso_8859_2, "ISO-8859-2", 1, 1, {"ISO8859-2", "ISO_8859-2", "LATIN2", "L2"}},
    {encoding_id::windows_1250, "WINDOWS-1250", 1, 1, {"CP1250"}},
    {encoding_id::us_ascii, "ANSI_X3.4-1968", 1, 1, {"US-ASCII", "ASCII"}},
    {encoding_id::ebcdic_1047, "IBM1047", 1, 1, {"CP1047"}},
    {encoding_id::ebcdic_1140, "IBM1140", 1, 1, {"CP1140"}},
    {encoding_id::utf_8, "UTF-8", 1, 4, {"UTF8"}},
    {encoding_id::shift_jis, "SHIFT_JIS", 1, 2, {"SHIFT-JIS", "SJIS"}},
    {encoding_id::euc_jp, "EUC-JP", 1, 3, {"EUCJP"}},
    {encoding_id::gb18030, "GB18030", 1, 4, {}},
    {encoding_id::utf_16le, "UTF-16LE", 2, 4, {"UTF16LE"}},
    {encoding_id::utf_16be, "UTF-16BE", 2, 4, {"UTF16BE"}},
    {encoding_id::windows_1251, "WINDOWS-1251", 1, 1, {"CP1251"}},
    {encoding_id::windows_1253, "WINDOWS-1253", 1, 1, {"CP1253"}},
    {encoding_id::windows_1254, "WINDOWS-1254", 1, 1, {"CP1254"}},
    {encoding_id::windows_1257, "WINDOWS-1257", 1, 1, {"CP1257"}},
    {encoding_id::iso_8859_3, "ISO-8859-3", 1, 1, {"ISO8859-3", "ISO_8859-3", "LATIN3", "L3"}},
    {encoding_id::iso_8859_4, "ISO-8859-4", 1, 1, {"ISO8859-4", "ISO_8859-4", "LATIN4", "L4"}},
    {encoding_id::iso_8859_5, "ISO-8859-5", 1, 1, {"ISO8859-5", "ISO_8859-5", "CYRILLIC"}},
    {encoding_id::iso_8859_7, "ISO-8859-7", 1, 1, {"ISO8859-7", "ISO_8859-7", "GREEK"}},
    {encoding_id::iso_8859_9, "ISO-8859-9", 1, 1, {"ISO8859-9", "ISO_8859-9", "LATIN5", "L5"}},
    {encoding_id::iso_8859_10, "ISO-8859-10", 1, 1, {"ISO8859-10", "ISO_8859-10", "LATIN6", "L6"}},
    {encoding_id::iso_8859_13, "ISO-8859-13", 1, 1, {"ISO8859-13", "ISO_8859-13", "LATIN7", "L7"}},
    {encoding_id::iso_8859_16,
     "ISO-8859-16",
     1,
     1,
     {"ISO8859-16", "ISO_8859-16", "LATIN10", "L10"}},
    {encoding_id::koi8_r, "KOI8-R", 1, 1, {"KOI8R"}},
    {encoding_id::koi8_u, "KOI8-U", 1, 1, {"KOI8U"}},
    {encoding_id::ibm850, "IBM850", 1, 1, {"CP850", "850"}},
    {encoding_id::ibm852, "IBM852", 1, 1, {"CP852", "852"}},
    {encoding_id::macintosh, "MACINTOSH", 1, 1, {"MAC", "MACROMAN", "MAC-ROMAN"}},
}};

// ASCII case only: the locale must not change what a name means.
char ascii_upper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(std::string_view a, std::string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

}  // namespace

std::span<const encoding> known_encodings() noexcept {
  return kEncodings;
}

const encoding* find_encoding(std::int32_t id) noexcept {
  for (const encoding& e : kEncodings) {
    if (e.id == id) {
      return &e;
    }
  }
  return nullptr;
}

const encoding* find_encoding(std::string_view name) noexcept {
  if (name.empty()) {
    return nullptr;
  }
  for (const encoding& e : kEncodings) {
    if (same_name(e.name, name) ||
        std::any_of(e.aliases.begin(), e.aliases.end(),
                    [&](std::string_view a) { return same_name(a, name); })) {
      return &e;
    }
  }
  return nullptr;
}

std::string known_encoding_names() {
  std::string names;
  for (const encoding& e : kEncodings) {
    names += names.empty() ? "" : ", ";
    names += e.name;
    const char* before = " (";
    for (std::string_view alias : e.aliases) {
      if (!alias.empty()) {
        names += before;
        names += alias;
        before = ", ";
      }
    }
    if (!e.aliases[0].empty()) {
      names += ')';
    }
  }
  return names;
}

}  // namespace hostsim
