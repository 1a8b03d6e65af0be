// EUROX fields, as the host hands them over:
//
//   field              value          field             value
//   E1.234,56          1234.56        1.234             1234
//   E1.234.567,89      1234567.89     1,5%              1.5
//   "  E5"             5              $ 1.000           1000
//   (1.234,56)         -1234.56       (0)               -0
//   -1.234,56          -1234.56       E                 missing
//   E -5               -5             "   "             missing
//   --5                -5             -  or  (          status 0x8001D828
//   (-5)               -5             12(3              status 0x8001D823
//
// 'E' above is the euro sign's byte in the host's current encoding (0x80 in
// WINDOWS-1252, 0xA4 in ISO-8859-15, 'E' where it takes several bytes).
#include <cstddef>
#include <cstring>

#include "euro/euro_state.hpp"
#include "euro/eurox_parse.hpp"
#include "euro/eurox_reader.hpp"
#include "host/host_context.hpp"
#include "text/field.hpp"

namespace morvanel {
namespace {

// What a field that is only a euro sign becomes: one blank.
constexpr unsigned char kReplacementField[1] = {' '};

constexpr unsigned char kUpperCaseLetter = 0x01;
constexpr unsigned char kLowerCaseLetter = 0x02;

unsigned char current_euro_char() noexcept {
  const euro_state* state = find_euro_state();
  return state != nullptr ? state->euro_char : kFallbackEuroChar;
}

bool is_euro_sign(unsigned char byte) noexcept {
  unsigned char euro = current_euro_char();
  if (byte == euro) {
    return true;
  }
  // A letter whose upper-case form is the euro byte ('e' when it is 'E').
  return (class_table()[byte] & (kUpperCaseLetter | kLowerCaseLetter)) != 0 &&
         upcase_map()[byte] == euro;
}

// Where the first non-blank byte stands, as span_not_char has it; most fields
// begin with one, which spares the call.
std::int32_t first_non_blank(const unsigned char* text, std::int32_t length) noexcept {
  if (text != nullptr && length > 0 && text[0] != ' ') {
    return 0;
  }
  return span_not_char(text, length, ' ');
}

}  // namespace

status eurox_read(void* host_call) noexcept {
  // The host's record may sit anywhere: work on an aligned private copy. The
  // fields the reader works with are read one by one as well: the host has
  // just stored them, and a wide load of the copy would have to wait for those
  // stores to reach the cache.
  reader_call copy;
  std::memcpy(&copy, host_call, sizeof copy);
  field_request field = request_of(host_call);

  std::int32_t first = first_non_blank(field.input, field.length);
  if (first >= 0 && is_euro_sign(field.input[first])) {
    std::int32_t taken = first + 1;
    if (taken == field.length) {
      field.input = kReplacementField;
      field.length = sizeof kReplacementField;
    } else {
      // The width now counts from the byte after the euro sign.
      field.input += taken;
      field.length -= taken;
    }
  }
  copy.input = field.input;
  copy.length = field.length;

  status code = parse_field(&copy, field);
  std::memcpy(static_cast<unsigned char*>(host_call) + offsetof(reader_call, result_info),
              &copy.result_info, sizeof copy.result_info);
  return code;
}

}  // namespace morvanel
