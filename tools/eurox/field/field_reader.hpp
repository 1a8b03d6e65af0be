// Reads one field through the module's reader as the host does: converts the
// text into the host's encoding, fills a reader call record and calls the
// routine. It writes nothing: what came of the field is its outcome, which
// the printers write.
//
// One field_reader per thread: it owns its record, value and converter and
// allocates nothing per field once its buffers have grown to the longest
// field. The routine itself may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "field/field_outcome.hpp"
#include "hostsim/reader_call.hpp"
#include "input/encoding_converter.hpp"

namespace eurox {

struct field_settings {
  std::optional<std::int32_t> width;  // unset: each field's own length
  std::int32_t decimals = 0;
  bool check_limits = false;  // bit 0 of flags
  // The reader's widest field, from its definition. A longer field is
  // refused, unless `cut_long_fields` hands it over for the reader to read
  // its first bytes, as the host does.
  std::size_t most_width = 32;
  bool cut_long_fields = false;
  bool strict = false;  // refuse what is no plain European number before the module sees it
  // The byte the module takes for the euro sign, in the host's encoding
  // (module_session::euro_char); empty when it keeps none.
  std::string host_euro_sign = "\x80";
};

class field_reader {
 public:
  field_reader(hostsim::reader_routine routine, const field_settings& settings,
               encoding_converter converter);

  // Reads `field`, given in the input's encoding. The outcome's views stay
  // valid until the next read.
  field_outcome read(std::string_view field);

  // A field too long to hold, of `length` bytes, judged from its first bytes
  // and its length: refused as too long, as a shorter field longer than the
  // reader's widest is, or, where the reader is handed long fields
  // (--cut-long-fields, --check-limits, a --width within the reader's
  // widest), read from its first bytes.
  field_outcome read_long(std::string_view first_bytes, std::size_t length);

  // A CSV cell of `length` bytes that passed through as it came, being too
  // long to hold.
  field_outcome too_long_to_hold(std::size_t length) const noexcept;

  const field_settings& settings() const noexcept { return settings_; }

 private:
  // The bytes of `text` (in the host's encoding) that the reader looks at.
  std::size_t bytes_read_from(std::string_view text) const noexcept;
  // Fills the record with `text` (in the host's encoding) and calls the reader.
  void call_reader(std::string_view text, std::int32_t width, field_outcome& outcome);
  field_outcome too_long(std::size_t bytes_to_read, bool within_host_lengths) const noexcept;

  hostsim::reader_routine routine_;
  field_settings settings_;
  encoding_converter converter_;
  std::string euro_sign_;       // in the input's encoding
  std::string host_euro_sign_;  // in the host's encoding
  std::string reason_;          // what the last refused_by_check outcome names
  hostsim::reader_call_builder call_;
};

}  // namespace eurox
