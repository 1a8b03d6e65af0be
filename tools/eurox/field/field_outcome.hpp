// What reading one field gave, before anything is written: the field stage
// decides, the printers (output/) write. Every way a field can end is one
// kind here, so every refusal takes the same path to its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hostsim/standard_numeric.hpp"
#include "hostsim/status.hpp"

namespace eurox {

enum class outcome_kind {
  value,              // read with status 0 (the value may be the host's missing value)
  placeholder,        // a text named as standing for no value (--na): a missing value, unread
  refused_by_module,  // the module's reader returned `status`
  refused_by_check,   // --strict: no plain European number, `reason` says why; not read
  not_as_meant,       // the module would read it, but not as it is meant: `reason`, and
                      // what the module's reading gives in `lenient_*`
  too_long,           // longer than the reader reads: `bytes_to_read`
  not_convertible,    // the input encoding's text has no form in the host's: `status`
};

struct field_outcome {
  outcome_kind kind = outcome_kind::value;
  // The reader's status; for too_long width_above_maximum, for
  // not_convertible the conversion's status.
  hostsim::status status = hostsim::status_code::ok;
  std::uint64_t value_bits = 0;  // the 8 bytes at the result
  std::int32_t result_info = 0;
  // Read, but no plain European number: perhaps not read as meant.
  bool lenient = false;
  // refused_by_check, not_as_meant: what is off; valid until the next field
  // is read.
  std::string_view reason;
  // not_as_meant: whether the module's own reading of the field as it
  // stands gives a value (the bits, possibly the missing value) or a refusal
  // (its status).
  bool lenient_read = false;
  std::uint64_t lenient_bits = 0;
  hostsim::status lenient_status = hostsim::status_code::ok;
  // too_long: the bytes the reader would have read, and whether the host
  // could have handed the field over at all.
  std::size_t bytes_to_read = 0;
  bool within_host_lengths = true;
  // too_long: a CSV cell longer than the tool holds, whose bytes went out
  // as they came instead of a replacement.
  bool passed_through = false;

  bool read() const noexcept { return kind == outcome_kind::value; }
  bool refused() const noexcept {
    return kind != outcome_kind::value && kind != outcome_kind::placeholder;
  }
  // No value, and none refused: an empty field, or a placeholder.
  bool missing() const noexcept {
    return kind == outcome_kind::placeholder ||
           (kind == outcome_kind::value && value_bits == hostsim::kMissingValueBits);
  }
};

}  // namespace eurox
