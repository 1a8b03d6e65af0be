/*
 * Walks the sample as UTF-8 first, and only when that fails scores the code pages and lets the
 * charset detector, where there is one, overrule the best score. The result starts out as UTF-8
 * and is changed step by step, so each early return hands back a usable encoding. The message is
 * built later from that result and the source's name.
 */
#include "input/encoding_detection.hpp"

#include "common/set_up_turn.hpp"
#include "common/utf8_decode.hpp"
#include "input/charset_detector.hpp"
#include "input/code_page_guess.hpp"

namespace eurox {
namespace {

// Valid UTF-8 but for a sequence that the sample's end cuts.
bool starts_as_utf8(std::string_view sample) noexcept {
  for (std::size_t at = 0; at < sample.size();) {
    const std::size_t length = decode_utf8(sample, at).length;
    if (length == 0) {
      return is_cut_utf8_sequence(sample.substr(at));
    }
    at += length;
  }
  return true;
}

}  // namespace

found_encoding find_input_encoding(std::string_view start) {
  const std::string_view sample = start.substr(0, kEncodingSampleBytes);
  found_encoding found;
  found.encoding = hostsim::find_encoding(hostsim::encoding_id::utf_8);
  found.looked_at = sample.size();
  if (starts_as_utf8(sample)) {
    return found;
  }
  found.utf8 = false;
  // The code pages' conversions are opened while workers may load theirs.
  const std::unique_lock turn = set_up_turn();
  const std::vector<code_page_score> scores = score_code_pages(sample);
  const code_page_score* best = nullptr;
  for (const code_page_score& s : scores) {
    if (best == nullptr || s.score > best->score) {
      best = &s;
    }
  }
  // The encoding stays UTF-8 here while utf8 is already false; found_encoding_message tells this
  // case by the encoding's id.
  if (best == nullptr || best->score <= 0) {
    return found;
  }
  found.encoding = best->encoding;
  if (has_charset_detector()) {
    const hostsim::encoding* said = hostsim::find_encoding(detected_charset(sample));
    for (const code_page_score& s : scores) {
      // With a best score of 10 and a margin of 2, the detector's page is taken at 8 but not at 7;
      // a page that was not scored matches no entry.
      if (s.encoding == said && s.score > 0 && s.score + kDetectorMargin >= best->score) {
        found.encoding = said;
      }
    }
  }
  return found;
}

std::string found_encoding_message(std::string_view source, const found_encoding& found) {
  const std::string bytes = std::to_string(found.looked_at);
  if (found.encoding->id == hostsim::encoding_id::utf_8) {
    return std::string(source) + ": not UTF-8, and no European code page reads its first " + bytes +
           " bytes; read as UTF-8 (--input-encoding names its encoding)";
  }
  return std::string(source) + ": not UTF-8; read as " + std::string(found.encoding->name) +
         " (found in its first " + bytes + " bytes; --input-encoding names another)";
}

}  // namespace eurox
