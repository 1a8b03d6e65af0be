// justify_field: move the content of a blank-padded field left, right or to
// the middle, blanking what it leaves.
#include <cstring>

#include "text/field.hpp"

namespace morvanel {

namespace {

constexpr unsigned char kBlank = ' ';

void report(std::int32_t* out, std::int32_t value) noexcept {
  if (out != nullptr) {
    *out = value;
  }
}

}  // namespace

void justify_field(unsigned char* field, std::int32_t length, char mode,
                   std::int32_t* content_length, std::int32_t* content_offset) noexcept {
  std::int32_t lead = 0;
  while (lead < length && field[lead] == kBlank) {
    ++lead;
  }
  if (lead >= length) {  // empty, all blank, or a negative length
    report(content_length, 0);
    report(content_offset, 0);
    return;
  }
  std::int32_t end = length;  // one past the last non-blank byte
  while (field[end - 1] == kBlank) {
    --end;
  }
  const std::int32_t content = end - lead;

  std::int32_t offset = lead;
  switch (mode) {
    case 'L':
    case 'l':
      offset = 0;
      break;
    case 'R':
    case 'r':
      offset = length - content;
      break;
    case 'C':
    case 'c':
      // Floor of half the spare bytes: an odd spare blank goes to the right.
      offset = (length - content) / 2;
      break;
    default:
      break;
  }

  const std::int32_t shift = offset - lead;
  if (shift != 0) {
    std::memmove(field + offset, field + lead, static_cast<std::size_t>(content));
    if (shift > 0) {
      std::memset(field + lead, kBlank, static_cast<std::size_t>(shift));
    } else {
      std::memset(field + offset + content, kBlank, static_cast<std::size_t>(-shift));
    }
  }
  report(content_length, content);
  report(content_offset, offset);
}

}  // namespace morvanel
