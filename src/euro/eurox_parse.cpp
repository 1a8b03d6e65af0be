/*
 * Parses a field whose request comes from the working copy itself.
 */
#include "euro/eurox_parse.hpp"

namespace morvanel {

status eurox_parse(reader_call* call) noexcept {
  return parse_field(call, request_of(call));
}

}  // namespace morvanel
