// Reads one field through the module's reader as the host does: converts the
// text into the host's encoding, fills a reader call record, calls the
// routine and writes the value (or the missing text) with a message for a
// refusal.
//
// One field_reader per thread: it owns its record, value and converter and
// allocates nothing per field once its buffers have grown to the longest
// field. The routine itself may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/visible_text.hpp"
#include "field/chunk_totals.hpp"
#include "hostsim/reader_call.hpp"
#include "input/encoding_converter.hpp"
#include "output/value_format.hpp"

namespace eurox {

struct read_settings {
  std::optional<std::int32_t> width;  // unset: each field's own length
  std::int32_t decimals = 0;
  bool check_limits = false;  // bit 0 of flags
  bool raw = false;           // status, value bits and result info instead of the value
  int output_decimals = value_form::kShortest;
  std::string missing_text = ".";  // for the missing value and a refused field
  // The reader's widest field, from its definition. A longer field is
  // refused, unless `cut_long_fields` hands it over for the reader to read
  // its first bytes, as the host does.
  std::size_t most_width = 32;
  bool cut_long_fields = false;
  bool strict = false;  // refuse what is no plain European number before the module sees it
  // The euro sign as the module takes it, in UTF-8, for the plain-number check.
  std::string euro_sign_utf8 = "\xE2\x82\xAC";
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
  // `messages`; counts it in `totals`. Returns true when the field was read
  // with status 0.
  bool read(std::string_view field, const field_place& place, std::string& out,
            std::string& messages, chunk_totals& totals);

  // A reader with the same routine and settings and a converter of its own,
  // for another thread.
  field_reader twin() const;

  // Calls `routine` from now on: the same reader in another host.
  void use_routine(hostsim::reader_routine routine) noexcept { routine_ = routine; }

 private:
  struct shown_field {
    std::string_view text;  // valid until the next conversion
    field_bytes kind;
  };
  // The field as a message shows it: in UTF-8 when it can be had.
  shown_field shown(std::string_view field, hostsim::status status);
  // Writes the text of a field that was not read.
  void append_unread_text(std::string& out, hostsim::status status) const;
  // The refusal's message: the field shown visibly, with a hint when the
  // cause is recognised.
  void append_refusal(std::string& messages, const field_place& place, hostsim::status status,
                      std::string_view field, std::string_view detail);
  std::string_view euro_sign() const noexcept { return euro_sign_; }

  hostsim::reader_routine routine_;
  read_settings settings_;
  encoding_converter converter_;
  // Fields for messages, hints and the plain-number check are UTF-8; null
  // when the input is UTF-8 already.
  std::unique_ptr<encoding_converter> to_utf8_;
  // The bytes of `text` (in the host's encoding) that the reader looks at.
  std::size_t bytes_read_from(std::string_view text) const noexcept;

  std::string euro_sign_;       // in the input's encoding
  std::string host_euro_sign_;  // in the host's encoding
  hostsim::reader_call_builder call_;
};

}  // namespace eurox
