#include "input/code_page_guess.hpp"

#include <array>
#include <bitset>
#include <mutex>
#include <string>

#include "common/utf8_decode.hpp"

namespace eurox {
namespace {

namespace id = hostsim::encoding_id;

// In the order ties are settled: the code pages met most in exports first,
// each Windows code page before the ISO one it extends or resembles.
constexpr std::array kGuessOrder{
    id::windows_1252, id::windows_1250, id::windows_1251, id::windows_1253, id::windows_1254,
    id::windows_1257, id::iso_8859_15,  id::iso_8859_1,   id::iso_8859_2,   id::iso_8859_13,
    id::iso_8859_16,  id::iso_8859_7,   id::iso_8859_9,   id::iso_8859_4,   id::iso_8859_3,
    id::iso_8859_10,  id::iso_8859_5,   id::koi8_u,       id::koi8_r,       id::ibm850,
    id::ibm852,       id::macintosh,
};

// The letters beyond ASCII that each European language writes, in lower case.
constexpr std::array<std::u32string_view, 34> kAlphabets{
    U"áčďéěíňóřšťúůýž",                       // Czech
    U"áäčďéíĺľňóôŕšťúýž",                     // Slovak
    U"ąćęłńóśźż",                             // Polish
    U"áéíóöőúüű",                             // Hungarian
    U"čšžćđ",                                 // Slovenian, Croatian, Bosnian
    U"ăâîșțşţ",                               // Romanian, in both forms
    U"çë",                                    // Albanian
    U"äöüß",                                  // German
    U"àâæçéèêëîïôœùûüÿ",                      // French
    U"áéíñóúü",                               // Spanish, Galician, Basque
    U"àèéìíîòóùú",                            // Italian
    U"áâãàçéêíóôõú",                          // Portuguese
    U"àçèéíïòóúü",                            // Catalan
    U"éëïóöüèáà",                             // Dutch
    U"æøåéóôòè",                              // Danish, Norwegian
    U"åäöé",                                  // Swedish
    U"äöåšž",                                 // Finnish
    U"áðéíóúýþæö",                            // Icelandic
    U"áðíóúýæø",                              // Faroese
    U"äõöüšž",                                // Estonian
    U"āčēģīķļņšūž",                           // Latvian
    U"ąčęėįšųūž",                             // Lithuanian
    U"ċġħżàèìòù",                             // Maltese
    U"áéíóú",                                 // Irish
    U"äëé",                                   // Luxembourgish
    U"çğıöşüâî",                              // Turkish
    U"αβγδεζηθικλμνξοπρσςτυφχψωάέήίόύώϊϋΐΰ",  // Greek
    U"абвгдежзийклмнопрстуфхцчшщъьюя",        // Bulgarian
    U"абвгдежзийклмнопрстуфхцчшщъыьэюяё",     // Russian
    U"абвгґдеєжзиіїйклмнопрстуфхцчшщьюя",     // Ukrainian
    U"абвгдеёжзійклмнопрстуўфхцчшыьэюя",      // Belarusian
    U"абвгдђежзијклљмнњопрстћуфхцчџш",        // Serbian
    U"абвгдѓежзѕијклљмнњопрстќуфхцчџш",       // Macedonian
    U"ŵŷâêîôûäëïöüáéíóú",                     // Welsh
};

// Signs that text holds often enough to cost nothing.
constexpr std::u32string_view kCommonSigns =
    U"\u00A0\u00A7\u00B0\u00AB\u00BB\u201E\u201C\u201D\u2018\u2019\u201A\u2013\u2014\u2026"
    U"\u00B7\u00A3\u00A9\u00AE\u2122\u00B2\u00B3\u00BD\u00D7\u00B1\u00B5\u2022\u00BF"
    U"\u00A1\u2116";

// Letters of the scripts the code pages hold, below this code point.
constexpr char32_t kLettersBelow = 0x500;
using letter_set = std::bitset<kLettersBelow>;

// The lower case of a Latin, Greek or Cyrillic letter of those code pages;
// any other character as it is.
char32_t lower_of(char32_t c) noexcept {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
    return c + 0x20;
  }
  if (c == 0x130) {
    return 'i';
  }
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x218 && c <= 0x21B)) {
    return c | 1;  // upper case even, lower case odd
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c & 1) != 0 ? c + 1 : c;  // upper case odd
  }
  switch (c) {
    case 0x178:
      return 0xFF;
    case 0x386:
      return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
      return c + 0x25;
    case 0x38C:
      return 0x3CC;
    case 0x38E:
    case 0x38F:
      return c + 0x3F;
    case 0x490:
      return 0x491;
    default:
      break;
  }
  if (c >= 0x400 && c <= 0x40F) {
    return c + 0x50;
  }
  return c;
}

struct alphabets {
  std::array<letter_set, kAlphabets.size()> of_language;
  letter_set any;  // the letters of every language
};

const alphabets& language_alphabets() {
  static const alphabets built = [] {
    alphabets a;
    for (std::size_t l = 0; l < kAlphabets.size(); ++l) {
      for (const char32_t c : kAlphabets[l]) {
        a.of_language[l].set(c);
        a.any.set(c);
      }
    }
    return a;
  }();
  return built;
}

enum class script { none, latin, greek, cyrillic };

script script_of(char32_t c) noexcept {
  return c >= 0x400 ? script::cyrillic : c >= 0x370 ? script::greek : script::latin;
}

bool is_letter(char32_t c, const letter_set& any) noexcept {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    return true;
  }
  const char32_t lower = lower_of(c);
  return lower < kLettersBelow && any.test(lower);
}

// The score of one code page's reading, `text` decoded into UTF-8.
std::int64_t score_reading(std::string_view text) {
  const alphabets& letters = language_alphabets();
  std::array<std::int64_t, kAlphabets.size()> fit{};
  std::int64_t signs = 0;
  // The two characters before: letters, their script and their case.
  script before_script = script::none;
  bool before_letter = false;
  bool before_euro = false;
  bool before_upper = false;
  bool before2_upper = false;
  for (std::size_t at = 0; at < text.size();) {
    const utf8_sequence sequence = decode_utf8(text, at);
    const std::size_t length = sequence.length == 0 ? 1 : sequence.length;
    at += length;
    const char32_t c = sequence.code_point;
    const bool letter = is_letter(c, letters.any);
    const bool upper = letter && lower_of(c) != c;
    const script written = letter ? script_of(c) : script::none;
    if (letter && before_euro) {
      signs -= 3;  // the euro sign before it was a rare one
    }
    if (letter && before_letter && written != before_script) {
      signs -= 3;  // a word of two scripts
    }
    if (c >= 0x80) {
      if (c <= 0x9F) {
        signs -= 10;
      } else if (letter) {
        const char32_t lower = lower_of(c);
        for (std::size_t l = 0; l < kAlphabets.size(); ++l) {
          fit[l] += letters.of_language[l].test(lower) ? 1 : -1;
        }
        if (upper && before_letter && !before_upper) {
          signs -= 1;  // an upper-case letter inside a lower-case word
        } else if (!upper && before_upper && before2_upper) {
          signs -= 1;  // a lower-case letter after two upper-case ones
        }
      } else if (c == 0x20AC) {
        // The sign amounts are written with most; beside a letter, a rare one.
        signs += before_letter ? -2 : 1;
      } else if (kCommonSigns.find(c) == std::u32string_view::npos) {
        signs -= 2;
      }
    }
    before2_upper = before_upper;
    before_upper = upper;
    before_letter = letter;
    before_script = written;
    before_euro = c == 0x20AC;
  }
  std::int64_t best = fit[0];
  for (const std::int64_t f : fit) {
    best = std::max(best, f);
  }
  return best + signs;
}

}  // namespace

std::span<const hostsim::encoding* const> guessable_code_pages() {
  static const std::array<const hostsim::encoding*, kGuessOrder.size()> pages = [] {
    std::array<const hostsim::encoding*, kGuessOrder.size()> found{};
    for (std::size_t i = 0; i < kGuessOrder.size(); ++i) {
      found[i] = hostsim::find_encoding(kGuessOrder[i]);
    }
    return found;
  }();
  return pages;
}

std::vector<code_page_score> score_code_pages(std::string_view text) {
  const hostsim::encoding& utf8 = *hostsim::find_encoding(id::utf_8);
  std::vector<code_page_score> scores;
  std::string decoded(text.size() * 3 + 16, '\0');
  for (const hostsim::encoding* page : guessable_code_pages()) {
    std::size_t written = 0;
    const hostsim::status status = hostsim::convert_text(
        text.data(), text.size(), *page, decoded.data(), decoded.size(), utf8, &written);
    if (status == hostsim::status_code::out_of_memory) {
      throw std::bad_alloc();
    }
    if (status == hostsim::status_code::ok) {
      scores.push_back({page, score_reading(std::string_view(decoded).substr(0, written))});
    }
  }
  return scores;
}

const hostsim::encoding* guess_code_page(std::string_view text) {
  const hostsim::encoding* best = nullptr;
  std::int64_t best_score = 0;
  for (const code_page_score& s : score_code_pages(text)) {
    if (s.score > best_score) {
      best = s.encoding;
      best_score = s.score;
    }
  }
  return best;
}

}  // namespace eurox
