// A choice among the European code pages the host knows for text that is
// not UTF-8, made by the tool itself: each code page in which every byte of
// the text is a character reads it, and the one whose reading looks most
// like one European language wins. A reading scores a point for each letter
// beyond ASCII that the language writes and for a euro sign not beside a
// letter; it loses one for each letter the language does not write, for an
// upper-case letter inside a lower-case word and for a lower-case one after
// two upper-case ones (a code page with the cases swapped), two for a rare
// sign, three for a word of two scripts (Latin, Greek, Cyrillic) and ten for
// a C1 control, which text never holds. Ties go to the code page found more
// often in exports (WINDOWS-1252 first). The detector of the Linux build
// (charset_detector) is asked first; this guess checks its answer, and is
// all the cross builds have.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "hostsim/encodings.hpp"

namespace eurox {

struct code_page_score {
  const hostsim::encoding* encoding;
  std::int64_t score;
};

// The code pages a guess chooses among, in the order ties are settled:
// every single-byte encoding of the host that splits lines byte-wise and
// holds letters beyond ASCII (no EBCDIC, no US-ASCII).
std::span<const hostsim::encoding* const> guessable_code_pages();

// Each code page that reads every byte of `text`, with its score, in the
// order of guessable_code_pages(). Throws std::bad_alloc.
std::vector<code_page_score> score_code_pages(std::string_view text);

// The code page that reads `text` best, or null when none reads it with a
// score above 0 (no European language fits it).
const hostsim::encoding* guess_code_page(std::string_view text);

}  // namespace eurox
