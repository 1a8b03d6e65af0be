// Reads one field through the module's reader as the host does: converts the
// text into the host's encoding, fills a reader call record and calls the
// routine. It writes nothing: what came of the field is its outcome, which
// the printers write.
//
// Three readings of a field (see checked_reading and plain_number_check):
//   checked  (default) the module reads every field, but one it would read
//            as another number than meant is refused first, with what the
//            module's reading would give; the forms of number_form (a
//            currency before or after the number, a trailing minus or U+2212,
//            parentheses around a currency, blanks of any kind) are put into
//            forms the module reads as meant, in the European or the dot
//            notation
//   lenient  the module's reading of the field as it stands, nothing else
//   strict   plain European numbers only
// A field named as a placeholder (--na) is a missing value in all three.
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
#include <vector>

#include "field/checked_reading.hpp"
#include "field/field_outcome.hpp"
#include "field/module_facts.hpp"
#include "field/number_form.hpp"
#include "hostsim/reader_call.hpp"
#include "input/encoding_converter.hpp"

namespace eurox {

enum class reading_mode { checked, lenient, strict };

struct field_settings {
  std::optional<std::int32_t> width;  // unset: each field's own length
  std::int32_t decimals = 0;
  bool check_limits = false;  // bit 0 of flags
  // A field longer than the module's widest is refused, unless
  // `cut_long_fields` hands it over for the reader to read its first bytes,
  // as the host does.
  bool cut_long_fields = false;
  reading_mode reading = reading_mode::checked;
  // The checked reading's: which mark is the decimal one (--notation), and
  // the currencies whose signs are taken off (--currency: ISO 4217 codes of
  // the currency table, in upper case; none names the euro).
  notation written_in = notation::european;
  std::vector<std::string> currencies;
  // Texts that stand for no value, in UTF-8 as typed; a field that holds
  // one, blanks around it aside, is a missing value.
  std::vector<std::string> placeholders;
  // The module's facts, from its host session (module_session::facts).
  module_facts module;
};

class field_reader {
 public:
  field_reader(hostsim::reader_routine routine, const field_settings& settings,
               encoding_converter converter);

  // Reads `field`, given in the input's encoding. The outcome's views stay
  // valid until the next read.
  field_outcome read(std::string_view field);

  // A field too long to hold, of `length` bytes, judged from its first bytes
  // and its length: the reading's checks look at the first bytes, and the
  // field is refused as too long, as a shorter field longer than the
  // reader's widest is, or, where the reader is handed long fields
  // (--cut-long-fields, --check-limits, a --width within the reader's
  // widest), read from its first bytes. It is never a placeholder.
  field_outcome read_long(std::string_view first_bytes, std::size_t length);

  // A CSV cell of `length` bytes that passed through as it came, being too
  // long to hold.
  field_outcome too_long_to_hold(std::size_t length) const noexcept;

  const field_settings& settings() const noexcept { return settings_; }

 private:
  // read_by_module's `whole_length` for a field that is all there.
  static constexpr std::size_t kWhole = std::string_view::npos;

  // The reading of read() and read_long() after the placeholders.
  field_outcome read_as_meant(std::string_view field, std::size_t whole_length);
  // The checked reading of a field of the dot notation.
  field_outcome read_dot(std::string_view field, std::size_t whole_length);
  // The checked reading of a field that is no plain number of its notation.
  field_outcome read_checked_form(std::string_view field, std::size_t whole_length);
  // The module's reading of `text` (in the input's encoding) as it stands;
  // of its first bytes when `whole_length`, the field's length, is not kWhole.
  field_outcome read_by_module(std::string_view text, std::size_t whole_length = kWhole);
  field_outcome read_first_bytes_by_module(std::string_view first_bytes, std::size_t length);
  // A refusal of the checked reading, with the module's reading of `field`.
  field_outcome not_as_meant(std::string_view reason, std::string_view field,
                             const field_outcome* module_reading, std::size_t whole_length);
  // The bytes of `text` (in the host's encoding) that the reader looks at.
  std::size_t bytes_read_from(std::string_view text) const noexcept;
  bool is_placeholder(std::string_view field) const noexcept;
  // Fills the record with `text` (in the host's encoding) and calls the reader.
  void call_reader(std::string_view text, std::int32_t width, field_outcome& outcome);
  field_outcome too_long(std::size_t bytes_to_read, bool within_host_lengths) const noexcept;

  // The reading and, for the checked one, its notation: one switch a field.
  enum class reading_path : std::uint8_t { lenient, strict, checked, checked_dot };

  hostsim::reader_routine routine_;
  field_settings settings_;
  reading_path path_;
  encoding_converter converter_;
  input_signs signs_;  // in the input's encoding
  // What the checked reading's plain path takes for a euro sign in front:
  // the module's euro signs, or none where the euro is not named.
  std::vector<std::string> plain_euro_signs_;
  std::vector<std::string> placeholders_;  // in the input's encoding, trimmed
  std::string rewritten_;                  // the field as the checked reading rewrote it
  std::string reason_;                     // what the last refused_by_check outcome names
  hostsim::reader_call_builder call_;
};

}  // namespace eurox
