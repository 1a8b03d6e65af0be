// Reads one field through the module's reader as the host does: converts the
// text into the host's encoding, fills a reader call record, calls the
// routine and writes the value (or '.') with a message for a refusal.
//
// One field_reader per thread: it owns its record, value and converter and
// allocates nothing per field once its buffers have grown to the longest
// field. The routine itself may run on several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "encoding_converter.hpp"
#include "hostsim/reader_call.hpp"

namespace eurox {

struct read_settings {
  std::optional<std::int32_t> width;  // unset: each field's own length
  std::int32_t decimals = 0;
  bool check_limits = false;  // bit 0 of flags
  bool raw = false;           // status, value bits and result info instead of the value
};

// Where a field stands, for messages.
struct field_place {
  std::string_view source;  // file name, or "<stdin>"
  std::uint64_t line;       // from 1
};

class field_reader {
 public:
  field_reader(hostsim::reader_routine routine, const read_settings& settings,
               encoding_converter converter);

  // Reads `field` (in the input's encoding), appends its text without a line
  // end to `out` and, unless it was read with status 0, a message to
  // `messages`. Returns true when the field was read with status 0.
  bool read(std::string_view field, const field_place& place, std::string& out,
            std::string& messages);

  // A reader with the same routine and settings and a converter of its own,
  // for another thread.
  field_reader twin() const;

  // Calls `routine` from now on: the same reader in another host.
  void use_routine(hostsim::reader_routine routine) noexcept { routine_ = routine; }

 private:
  hostsim::reader_routine routine_;
  read_settings settings_;
  encoding_converter converter_;
  hostsim::reader_call_builder call_;
};

}  // namespace eurox
