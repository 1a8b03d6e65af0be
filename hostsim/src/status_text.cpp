/*
 * Maps a status code to a fixed English phrase. The views refer to string literals, so they stay
 * valid for the whole run and nobody frees them.
 */
#include "hostsim/status.hpp"

namespace hostsim {

std::string_view status_text(status code) noexcept {
  switch (code) {
    case status_code::ok:
      return "success";
    case status_code::key_not_bound:
      return "registry key not bound";
    case status_code::foreign_registry:
      return "not this host's registry";
    // read_number gives this for a width of -1, a null value pointer, or null text with a width
    // above 0; null text with width 0 reads as missing instead.
    case status_code::bad_argument:
      return "null pointer or negative length";
    case status_code::service_not_offered:
      return "service not offered by the host";
    case status_code::host_gone:
      return "host no longer exists";
    case status_code::out_of_memory:
      return "the host ran out of memory";
    case status_code::host_fault:
      return "the host failed inside the call";
    case status_code::unknown_encoding:
      return "unknown encoding id";
    case status_code::unrepresentable:
      return "character not representable in the destination encoding";
    case status_code::invalid_source:
      return "source text invalid in its encoding";
    case status_code::destination_full:
      return "destination too small";
    case status_code::option_not_set:
      return "option not set";
    case status_code::invalid_number:
      return "text is not a number";
    case status_code::number_out_of_range:
      return "number out of range";
    // Comes from read_rewritten, which measures the trimmed text against its buffer before copying
    // a byte.
    case status_code::number_too_long:
      return "numeric text too long";
    case status_code::width_below_minimum:
      return "width below the reader's minimum";
    case status_code::width_above_maximum:
      return "width above the reader's maximum";
    case status_code::decimals_below_minimum:
      return "decimals below zero";
    case status_code::decimals_above_maximum:
      return "decimals above the reader's maximum";
    case status_code::misplaced_parenthesis:
      return "misplaced '('";
    case status_code::sign_without_digits:
      return "sign without digits";
  }
  // Reached by a code without a case above, since the switch has no default; a new code reads as
  // this until it gets its own case.
  return "unknown status";
}

}  // namespace hostsim
