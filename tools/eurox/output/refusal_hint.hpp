// A short hint after a refused field's message, where the cause can be
// recognised from the field and the status:
//
//   "4.093,32 €", "-€1.234,56"   the euro sign is read only in front (the
//                                module's euro sign, when it is no letter)
//   "EUR 12,50"                  the letters EUR are not read
//   "1 234,56" with U+00A0       a non-breaking space is no blank
//   "−5" with U+2212             not the minus sign '-'
//   invalid in the input encoding (UTF-8 by default)
//                                try --input-encoding WINDOWS-1252
//
// Nothing when no cause is recognised: the status's meaning stands alone.
#pragma once

#include <string>
#include <string_view>

#include "hostsim/status.hpp"

namespace eurox {

struct hint_context {
  std::string_view input_encoding = "UTF-8";
  std::string_view host_encoding = "WINDOWS-1252";
  // The module's euro sign in UTF-8 (see module_facts); empty when the
  // host's encoding has no form of it in UTF-8.
  std::string_view euro_sign = "\xE2\x82\xAC";
};

// `field` is the field as the input gave it, converted to UTF-8; for a field
// the input encoding refused (status invalid_source) its raw bytes, which are
// not looked at.
std::string refusal_hint(std::string_view field, hostsim::status status,
                         const hint_context& context = {});

}  // namespace eurox
