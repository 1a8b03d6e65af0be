#include "hostsim/encodings.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace hostsim {
namespace {

// Names as glibc's iconv spells them; ids are the host's own.
constexpr std::array<encoding, 14> kEncodings{{
    {encoding_id::iso_8859_1, "ISO-8859-1", 1, 1},
    {encoding_id::windows_1252, "WINDOWS-1252", 1, 1},
    {encoding_id::iso_8859_15, "ISO-8859-15", 1, 1},
    {encoding_id::iso_8859_2, "ISO-8859-2", 1, 1},
    {encoding_id::windows_1250, "WINDOWS-1250", 1, 1},
    {encoding_id::us_ascii, "ANSI_X3.4-1968", 1, 1},
    {encoding_id::ebcdic_1047, "IBM1047", 1, 1},
    {encoding_id::ebcdic_1140, "IBM1140", 1, 1},
    {encoding_id::utf_8, "UTF-8", 1, 4},
    {encoding_id::shift_jis, "SHIFT_JIS", 1, 2},
    {encoding_id::euc_jp, "EUC-JP", 1, 3},
    {encoding_id::gb18030, "GB18030", 1, 4},
    {encoding_id::utf_16le, "UTF-16LE", 2, 4},
    {encoding_id::utf_16be, "UTF-16BE", 2, 4},
}};

bool same_name(std::string_view a, std::string_view b) noexcept {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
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
  for (const encoding& e : kEncodings) {
    if (same_name(e.name, name)) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace hostsim
