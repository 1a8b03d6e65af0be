/*
 * Finds at most one likely cause for a refused field and words it as a hint. refusal_hint tries
 * the causes in a fixed order and the first that fits wins: bytes invalid in the input encoding, a
 * misplaced euro sign, the letters EUR, a telling character, and last a character the host's
 * encoding lacks. Each helper returns an empty string, or false, when its cause does not apply,
 * and an empty result means no hint.
 */
#include "output/refusal_hint.hpp"

#include <cctype>
#include <cstdint>

#include "common/ascii_text.hpp"
#include "common/utf8_decode.hpp"
#include "common/visible_text.hpp"

namespace eurox {
namespace {

bool holds_letters_eur(std::string_view field) {
  // Written as i + 3 <= size, because size() - 3 would wrap around for a field shorter than three
  // bytes.
  for (std::size_t i = 0; i + 3 <= field.size(); ++i) {
    if (equal_ignoring_ascii_case(field.substr(i, 3), "EUR")) {
      return true;
    }
  }
  return false;
}

// A letter taken for the euro sign (where the host has no other) stands in
// too many words to be told for one.
std::string euro_sign_hint(std::string_view field, std::string_view sign) {
  if (sign.empty() || (sign.size() == 1 && std::isalpha(static_cast<unsigned char>(sign[0])))) {
    return {};
  }
  const std::size_t euro = field.find(sign);
  if (euro == std::string_view::npos) {
    return {};
  }
  // Only what stands before the first sign matters. "4.093,32 €" leaves the number and gets the
  // general hint, "-€1.234,56" leaves "-" and gets the one about the sign, and "€5" leaves
  // nothing, so the euro sign is not the cause.
  const std::string_view before = trim_blanks(field.substr(0, euro));
  if (before.empty()) {
    return {};
  }
  if (before == "-" || before == "(") {
    return "the euro sign is read only in front, before the sign (" + std::string(sign) + "-5)";
  }
  return "the euro sign is read only in front";
}

// The first character that a person would not see, or that looks like one it is not.
std::string character_hint(std::string_view field) {
  for (std::size_t at = 0; at < field.size();) {
    const utf8_sequence sequence = decode_utf8(field, at);
    // No character could be decoded here; going on by one byte keeps the loop moving.
    if (sequence.length == 0) {
      ++at;
      continue;
    }
    const std::uint32_t point = sequence.code_point;
    // `at` now stands behind the character, so the hints below step back by its length to quote
    // it.
    at += sequence.length;
    if (point == '\t') {
      return "a tab is no blank; for tab-separated input use --csv --delimiter '\\t'";
    }
    if (point == 0xFEFF) {
      return "the field holds a byte order mark <U+FEFF>";
    }
    if (point == 0xA0 || point == 0x202F || point == 0x2007 || point == 0x2009) {
      return "a non-breaking or thin space " +
             visible(field.substr(at - sequence.length, sequence.length), field_bytes::utf8) +
             " is no blank; only the blank is dropped";
    }
    if (point == 0x2212 || point == 0x2013 || point == 0x2012) {
      // Quoted as it is, since this character can be seen; the spaces above are spelled out by
      // visible().
      return "'" + std::string(field.substr(at - sequence.length, sequence.length)) +
             "' is not the minus sign '-'";
    }
    // Comes after the particular cases, so that they keep their more exact wording.
    if (is_invisible(point)) {
      return "the field holds the invisible character " +
             visible(field.substr(at - sequence.length, sequence.length), field_bytes::utf8);
    }
  }
  return {};
}

}  // namespace

std::string refusal_hint(std::string_view field, hostsim::status status,
                         const hint_context& context) {
  // Must come first: with this status the field is raw bytes, and the checks below expect UTF-8.
  if (status == hostsim::status_code::invalid_source) {
    if (names_utf8(context.input_encoding)) {
      return "the input is not UTF-8; try --input-encoding WINDOWS-1252";
    }
    return "the input is not valid " + std::string(context.input_encoding) +
           "; check --input-encoding";
  }
  if (std::string hint = euro_sign_hint(field, context.euro_sign); !hint.empty()) {
    return hint;
  }
  if (holds_letters_eur(field)) {
    return "the letters EUR are not read; write the euro sign in front, or nothing";
  }
  if (std::string hint = character_hint(field); !hint.empty()) {
    return hint;
  }
  // Comes last because it names no character. If the host's encoding lacks U+2212, "−5" has
  // already got the hint about the minus sign.
  if (status == hostsim::status_code::unrepresentable) {
    return "the host's encoding " + std::string(context.host_encoding) +
           " lacks a character of the field; see --encoding";
  }
  return {};
}

}  // namespace eurox
