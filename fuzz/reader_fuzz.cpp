// Fuzz target for the EUROX reader, called as the host calls it: the plug-in
// loaded into the simulated host, the routine taken from its "@EUROX" entry.
//
// Input: byte 0 the mode, byte 1 the host (encoding, "DEBUG" option, refused
// numeric reads), byte 2 the record's shape (width, length, misalignment),
// byte 3 the flags, byte 4 the decimals, byte 5 the host's own bytes; then,
// as the shape asks, numbers for width and length, and the field. Mode 0 and
// 1 take the rest as the field's bytes. Modes 2 and 3 build a European number
// from the rest (3 then changes one byte of it) and read it with plain
// settings: width and length its size, flags and decimals 0, no option, no
// refusal. An exhausted input reads as zeros, so every input is usable.
//
// Checked on every call:
//  - of the host's 80-byte record only result_info changes; the 8 bytes at
//    result sit between guard bytes that stay as they were;
//  - the status is 0, a code of the host or of the reader, or the refusal
//    code scripted here;
//  - the limits: with bit 0 of the flags, a width outside 1 to 32 or decimals
//    outside 0 to 31 give their code, with nothing written and nothing read;
//  - standard_numeric_read is called at most twice, with 1 to 32 bytes free of
//    ",$%) (" that do not begin with '-'; every other byte of the record it
//    gets is the host's; a second call comes exactly when the first is
//    refused and gets the first text without its minus signs;
//  - without a call the value is missing_value, result_info unchanged and the
//    status 0 or a sign fault; after one, result_info is 8, the status that of
//    the last call and a refused read leaves missing_value;
//  - a valid European number (below) with plain settings has the value that
//    fast_float reads from it with a decimal comma.
//
// The field and the record sit in heap blocks of exactly their size, so the
// address sanitizer reports a read past either. A fault prints one line and
// stops the process.
#include <fast_float/fast_float.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_encodings.hpp"
#include "fuzz_fixture.hpp"
#include "fuzz_input.hpp"
#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"
#include "hostsim/module_loader.hpp"
#include "hostsim/reader_call.hpp"
#include "hostsim/status.hpp"

namespace {

using fuzz_support::InputReader;
using fuzz_support::printable;

namespace code = hostsim::status_code;

constexpr std::uint64_t kMissingBits = 0xFFFFD10000000000u;
constexpr std::uint64_t kResultBefore = 0x1122334455667788u;
constexpr hostsim::status kScriptedRefusal = 0x80001234u;
constexpr std::uint8_t kGuardByte = 0xEE;
constexpr std::size_t kGuardSize = 8;
constexpr std::size_t kRecordSize = sizeof(hostsim::reader_call_record);
constexpr std::size_t kResultInfoAt = offsetof(hostsim::reader_call_record, result_info);
constexpr std::int32_t kMostHandedBytes = 32;
constexpr std::int32_t kMaxWidth = 32;
constexpr std::int32_t kMaxDecimals = 31;

using fuzz_support::encoding_case;
using fuzz_support::kEncodings;

// --- the host, once per process -----------------------------------------------

// The module keeps one host context per process, so one host serves every
// input. The routine query runs again whenever the encoding or the option
// changes, as the host would ask for its readers afresh.
struct fixture {
  hostsim::host host{hostsim::encoding_id::windows_1252};
  hostsim::loaded_module module;
  hostsim::reader_routine read = nullptr;
  std::int32_t encoding = hostsim::encoding_id::windows_1252;
  std::optional<std::string> option;

  fixture() : module(hostsim::loaded_module::open(MORVANEL_FUZZ_MODULE_PATH, host)) {
    const auto entry = module.find_reader("@EUROX");
    if (!entry || entry->routine == nullptr) {
      std::fprintf(stderr, "reader_fuzz: %s has no @EUROX reader\n", MORVANEL_FUZZ_MODULE_PATH);
      __builtin_trap();
    }
    read = entry->routine;
    release_lists();
    host.controls().set_recording(true);
  }

  void configure(std::int32_t wanted_encoding, const std::optional<std::string>& wanted_option) {
    if (wanted_encoding == encoding && wanted_option == option) {
      return;
    }
    if (wanted_encoding != encoding) {
      host.set_encoding(wanted_encoding);
      encoding = wanted_encoding;
    }
    if (wanted_option != option) {
      if (wanted_option) {
        host.set_option("DEBUG", *wanted_option);
      } else {
        host.clear_option("DEBUG");
      }
      option = wanted_option;
    }
    const auto routines = module.reader_routines(1);
    if (routines.size() != 1 || routines[0] == nullptr) {
      std::fprintf(stderr, "reader_fuzz: the routine query yields no reader\n");
      __builtin_trap();
    }
    read = routines[0];
    release_lists();
  }

  // The lists each query hands over are the host's: freed here, so that a
  // long run does not keep them all.
  void release_lists() { host.host_allocator().release_all(); }
};

// --- the call ------------------------------------------------------------------

struct settings {
  std::int32_t encoding_index = 0;
  std::optional<std::string> option;
  std::uint32_t refusals = 0;
  std::int32_t width = 0;
  std::int32_t length = 0;
  std::uint8_t flags = 0;
  std::int32_t decimals = 0;
  std::uint8_t host_fill = 0;
  std::size_t misalignment = 0;
  bool plain = false;  // width = length = size, flags 0, decimals 0, no option or refusal
};

// Width and length as the shape byte asks: bits 0-2 the width, bits 3-5 the
// length. What they need of the input is read before the field, whose size is
// known only afterwards; a length never claims more bytes than there are.
struct shape_choice {
  std::uint8_t width_form;
  std::uint8_t length_form;
  std::int32_t width_number = 0;
  std::uint8_t length_number = 0;

  shape_choice(std::uint8_t shape, InputReader& in)
      : width_form(shape & 7), length_form(shape >> 3 & 7) {
    if (width_form == 3 || width_form == 5) {
      width_number = in.byte();
    } else if (width_form == 4) {
      width_number = in.int32();
    }
    if (length_form == 2 || length_form == 4) {
      length_number = in.byte();
    }
  }

  std::int32_t width(std::int32_t size) const {
    switch (width_form) {
      case 2:
        return 0;
      case 3:  // -128 to 127: both sides of every limit
        return static_cast<std::int8_t>(width_number);
      case 4:
        return width_number;
      case 5:  // wider than the bytes there are
        return size + 1 + width_number;
      default:
        return size;
    }
  }

  std::int32_t length(std::int32_t size) const {
    switch (length_form) {
      case 2:
        return static_cast<std::int32_t>(length_number % static_cast<std::uint32_t>(size + 1));
      case 3:
        return 0;
      case 4:
        return -1 - static_cast<std::int32_t>(length_number);
      case 5:
        return INT32_MIN;
      default:
        return size;
    }
  }
};

// A European number made from the input: an optional euro sign, an optional
// '-' or parentheses, digits with or without '.' groups of three, an
// optional ',' with digits.
std::string build_number(InputReader& in, unsigned char euro_char) {
  const std::uint8_t form = in.byte();
  const bool euro = (form & 0x01) != 0;
  const int sign = form >> 1 & 3;  // 1: '-', 2: parentheses
  const bool grouped = (form & 0x08) != 0;
  const bool fraction = (form & 0x10) != 0;
  const bool integer = !fraction || (form & 0x20) == 0;
  const std::size_t integer_digits = integer ? 1 + in.byte() % 15 : 0;
  const std::size_t fraction_digits = fraction ? in.byte() % 11 : 0;
  auto digit = [&] { return static_cast<char>('0' + in.byte() % 10); };

  std::string number;
  if (euro) {
    number += static_cast<char>(euro_char);
  }
  if (sign == 1) {
    number += '-';
  } else if (sign == 2) {
    number += '(';
  }
  for (std::size_t i = 0; i < integer_digits; ++i) {
    const std::size_t left = integer_digits - i;
    if (grouped && i > 0 && left % 3 == 0) {
      number += '.';
    }
    number += digit();
  }
  if (fraction) {
    number += ',';
    for (std::size_t i = 0; i < fraction_digits; ++i) {
      number += digit();
    }
  }
  if (sign == 2) {
    number += ')';
  }
  return number;
}

settings read_settings(InputReader& in, std::uint8_t mode, std::string& field) {
  settings s;
  const std::uint8_t host_byte = in.byte();
  const std::uint8_t shape = in.byte();
  s.flags = in.byte();
  s.decimals = static_cast<std::int8_t>(in.byte());
  s.host_fill = in.byte();
  s.encoding_index = host_byte & 3;
  s.misalignment = shape >> 6;

  if (mode >= 2) {
    field = build_number(in, kEncodings[static_cast<std::size_t>(s.encoding_index)].euro_char);
    if (mode == 3 && !field.empty()) {
      const std::uint8_t at = in.byte();
      field[at % field.size()] = static_cast<char>(in.byte());
    }
    s.width = s.length = static_cast<std::int32_t>(field.size());
    s.flags = 0;
    s.decimals = 0;
    s.plain = true;
    return s;
  }

  // Host byte bits 2-3: 1 "EURO=hh" from the next byte, 2 a value of the
  // next byte's length; bits 4-5: 1 or 2 refused numeric reads.
  switch (host_byte >> 2 & 3) {
    case 1: {
      char value[8];
      std::snprintf(value, sizeof value, "EURO=%02X", unsigned{in.byte()});
      s.option = value;
      break;
    }
    case 2:
      s.option = std::string(in.take(in.byte()));
      break;
    default:
      break;
  }
  const std::uint32_t refusals = host_byte >> 4 & 3;
  s.refusals = refusals == 3 ? 0 : refusals;

  const shape_choice choice(shape, in);
  field = std::string(in.rest());
  const auto size = static_cast<std::int32_t>(field.size());
  s.width = choice.width(size);
  s.length = choice.length(size);
  s.plain = s.width == size && s.length == size && s.flags == 0 && s.decimals == 0 && !s.option &&
            s.refusals == 0;
  return s;
}

// --- the reference ---------------------------------------------------------------

// A field that is, narrowly, a European number: an optional euro byte of the
// encoding, then at most 32 bytes: '-' or '(' ... ')' or no sign around
// either digits, or 1 to 3 digits followed by groups of '.' and 3 digits,
// optionally ',' and digits, at least one digit in all. Yields what fast_float
// reads: the sign, the digits and the ','.
std::optional<std::string> european_number(std::string_view field, unsigned char euro_char) {
  if (!field.empty() && static_cast<unsigned char>(field.front()) == euro_char) {
    field.remove_prefix(1);
  }
  if (field.size() > static_cast<std::size_t>(kMostHandedBytes)) {
    return std::nullopt;
  }
  std::string plain;
  if (!field.empty() && field.front() == '-') {
    plain += '-';
    field.remove_prefix(1);
  } else if (field.size() >= 2 && field.front() == '(' && field.back() == ')') {
    plain += '-';
    field = field.substr(1, field.size() - 2);
  }
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t digits = 0;
  std::size_t at = 0;
  while (at < field.size() && is_digit(field[at])) {
    plain += field[at++];
  }
  digits += at;
  if (at < field.size() && field[at] == '.') {
    if (at == 0 || at > 3) {
      return std::nullopt;
    }
    while (at < field.size() && field[at] == '.') {
      if (at + 4 > field.size() || !is_digit(field[at + 1]) || !is_digit(field[at + 2]) ||
          !is_digit(field[at + 3])) {
        return std::nullopt;
      }
      plain.append(field.substr(at + 1, 3));
      digits += 3;
      at += 4;
    }
    if (at < field.size() && is_digit(field[at])) {
      return std::nullopt;  // a last group of more than 3 digits
    }
  }
  if (at < field.size() && field[at] == ',') {
    plain += ',';
    ++at;
    while (at < field.size() && is_digit(field[at])) {
      plain += field[at++];
      ++digits;
    }
  }
  if (at != field.size() || digits == 0) {
    return std::nullopt;
  }
  return plain;
}

// --- reporting ---------------------------------------------------------------------

struct report {
  std::string field;
  const settings* s;
};

[[noreturn]] void fail(const report& r, const std::string& what) {
  const settings& s = *r.s;
  std::fprintf(stderr,
               "reader_fuzz: %s [field \"%s\", width %d, length %d, flags 0x%02X, decimals %d, "
               "%s, DEBUG %s%s%s, %u refusals]\n",
               what.c_str(), printable(r.field).c_str(), s.width, s.length, s.flags, s.decimals,
               kEncodings[static_cast<std::size_t>(s.encoding_index)].name,
               s.option ? "\"" : "unset", s.option ? printable(*s.option).c_str() : "",
               s.option ? "\"" : "", s.refusals);
  __builtin_trap();
}

std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
  return text;
}

std::string hex(hostsim::status value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned{value});
  return text;
}

bool is_known_status(hostsim::status status) {
  switch (status) {
    case code::ok:
    case code::key_not_bound:
    case code::foreign_registry:
    case code::bad_argument:
    case code::service_not_offered:
    case code::host_gone:
    case code::unknown_encoding:
    case code::unrepresentable:
    case code::invalid_source:
    case code::destination_full:
    case code::option_not_set:
    case code::invalid_number:
    case code::number_out_of_range:
    case code::number_too_long:
    case code::width_below_minimum:
    case code::width_above_maximum:
    case code::decimals_below_minimum:
    case code::decimals_above_maximum:
    case code::misplaced_parenthesis:
    case code::sign_without_digits:
    case kScriptedRefusal:
      return true;
    default:
      return false;
  }
}

hostsim::status limits_status(const settings& s) {
  if ((s.flags & hostsim::kCheckLimitsFlag) == 0) {
    return code::ok;
  }
  if (s.width < 1) {
    return code::width_below_minimum;
  }
  if (s.width > kMaxWidth) {
    return code::width_above_maximum;
  }
  if (s.decimals < 0) {
    return code::decimals_below_minimum;
  }
  if (s.decimals > kMaxDecimals) {
    return code::decimals_above_maximum;
  }
  return code::ok;
}

bool has_any_of(std::string_view text, std::string_view set) {
  return text.find_first_of(set) != std::string_view::npos;
}

std::string without(std::string_view text, char removed) {
  std::string kept;
  for (const char c : text) {
    if (c != removed) {
      kept += c;
    }
  }
  return kept;
}

void check_numeric_reads(const report& r, const std::vector<hostsim::numeric_read_record>& reads,
                         const std::array<std::uint8_t, kRecordSize>& host_record) {
  if (reads.size() > 2) {
    fail(r, std::to_string(reads.size()) + " calls of standard_numeric_read");
  }
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const hostsim::numeric_read_record& read = reads[i];
    const hostsim::reader_call_record handed = hostsim::decode_reader_call(read.call);
    const std::string call = "standard_numeric_read call " + std::to_string(i + 1) + ": ";
    if (handed.width < 1 || handed.width > kMostHandedBytes) {
      fail(r, call + "handed width " + std::to_string(handed.width));
    }
    if (handed.length < handed.width) {
      fail(r, call + "length " + std::to_string(handed.length) + " below the width");
    }
    if (has_any_of(read.text, i == 0 ? ",$%) (" : ",$%) (-") || read.text.front() == '-') {
      fail(r, call + "text \"" + printable(read.text) + "\" not cleaned");
    }
    // Width, input and length are the reader's; every other byte the host's.
    for (std::size_t at = 0; at < kRecordSize; ++at) {
      const bool rewritten = at < 0x04 || (at >= 0x08 && at < 0x14);
      if (!rewritten && read.call[at] != host_record[at]) {
        fail(r, call + "record byte " + std::to_string(at) + " is not the host's");
      }
    }
  }
  const bool first_refused = !reads.empty() && reads[0].result != code::ok;
  if (first_refused != (reads.size() == 2)) {
    fail(r, first_refused ? "a refused read is not tried again" : "an accepted read is repeated");
  }
  if (reads.size() == 2 && reads[1].text != without(reads[0].text, '-')) {
    fail(r, "second text \"" + printable(reads[1].text) + "\" is not the first without '-'");
  }
}

}  // namespace

FUZZ_SUPPORT_FIXTURE(fixture, "reader_fuzz")

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fixture& f = the_fixture();
  hostsim::host& host = f.host;
  InputReader in(data, size);

  const std::uint8_t mode = in.byte() % 4;
  std::string field;
  const settings s = read_settings(in, mode, field);
  const report r{field, &s};
  const encoding_case& encoding = kEncodings[static_cast<std::size_t>(s.encoding_index)];
  f.configure(encoding.id, s.option);
  host.controls().clear_numeric_read_script();
  if (s.refusals > 0) {
    host.controls().refuse_numeric_reads(s.refusals, kScriptedRefusal);
  }
  host.controls().clear_call_log();

  // The field in a block of exactly its size.
  auto field_block = std::make_unique<unsigned char[]>(field.size());
  std::memcpy(field_block.get(), field.data(), field.size());

  // The value between guards, and the record, both perhaps misaligned.
  const std::size_t result_block_size = kGuardSize + s.misalignment + 8 + kGuardSize;
  auto result_block = std::make_unique<unsigned char[]>(result_block_size);
  std::memset(result_block.get(), kGuardByte, result_block_size);
  unsigned char* result = result_block.get() + kGuardSize + s.misalignment;
  std::memcpy(result, &kResultBefore, sizeof kResultBefore);

  hostsim::reader_call_record record;
  std::memset(&record, s.host_fill, sizeof record);
  record.width = s.width;
  record.decimals = s.decimals;
  record.input = field_block.get();
  record.length = s.length;
  record.result = result;
  record.flags = s.flags;
  const std::int32_t info_before = record.result_info;
  auto record_block = std::make_unique<unsigned char[]>(s.misalignment + kRecordSize);
  unsigned char* host_record = record_block.get() + s.misalignment;
  std::memcpy(host_record, &record, kRecordSize);
  std::array<std::uint8_t, kRecordSize> before;
  std::memcpy(before.data(), host_record, kRecordSize);

  const hostsim::status status = f.read(host_record);

  // The host's memory: only result_info in the record, only the 8 value bytes.
  std::array<std::uint8_t, kRecordSize> after;
  std::memcpy(after.data(), host_record, kRecordSize);
  std::int32_t info_after;
  std::memcpy(&info_after, after.data() + kResultInfoAt, sizeof info_after);
  std::memcpy(after.data() + kResultInfoAt, before.data() + kResultInfoAt, sizeof info_after);
  for (std::size_t at = 0; at < kRecordSize; ++at) {
    if (after[at] != before[at]) {
      fail(r, "record byte " + std::to_string(at) + " written");
    }
  }
  for (std::size_t at = 0; at < result_block_size; ++at) {
    const bool value_byte =
        result_block.get() + at >= result && result_block.get() + at < result + 8;
    if (!value_byte && result_block[at] != kGuardByte) {
      fail(r, "guard byte " + std::to_string(at) + " around the value written");
    }
  }
  std::uint64_t value_bits;
  std::memcpy(&value_bits, result, sizeof value_bits);

  if (!is_known_status(status)) {
    fail(r, "status " + hex(status) + " is nobody's");
  }
  if (host.controls().misuse_count() != 0) {
    fail(r, "a slot the host does not fill was called");
  }
  if (!host.controls().failures().empty()) {
    fail(r, "a failure was reported");
  }

  const std::vector<hostsim::numeric_read_record> reads = host.controls().numeric_reads();
  const hostsim::status limits = limits_status(s);
  if (limits != code::ok) {
    if (status != limits) {
      fail(r, "status " + hex(status) + ", the limits say " + hex(limits));
    }
    if (value_bits != kResultBefore || info_after != info_before || !reads.empty()) {
      fail(r, "a limits refusal wrote the value or result_info, or read");
    }
    return 0;
  }
  check_numeric_reads(r, reads, before);
  if (reads.empty()) {
    if (status != code::ok && status != code::misplaced_parenthesis &&
        status != code::sign_without_digits) {
      fail(r, "status " + hex(status) + " without a numeric read");
    }
    if (value_bits != kMissingBits || info_after != info_before) {
      fail(r, "without a numeric read: value " + hex(value_bits) + ", result_info " +
                  std::to_string(info_after));
    }
  } else {
    if (info_after != 8) {
      fail(r, "result_info " + std::to_string(info_after) + " after a numeric read");
    }
    if (status != reads.back().result) {
      fail(r,
           "status " + hex(status) + " is not that of the last read, " + hex(reads.back().result));
    }
    if (status != code::ok && value_bits != kMissingBits) {
      fail(r, "a refused read left the value " + hex(value_bits));
    }
  }

  if (!s.plain) {
    return 0;
  }
  const std::optional<std::string> number = european_number(field, encoding.euro_char);
  if (!number) {
    return 0;
  }
  double expected = 0;
  const auto parsed = fast_float::from_chars_advanced(
      number->data(), number->data() + number->size(), expected,
      fast_float::parse_options{fast_float::chars_format::general, ','});
  if (parsed.ec != std::errc() || parsed.ptr != number->data() + number->size()) {
    fail(r, "fast_float does not read \"" + *number + "\"");
  }
  std::uint64_t expected_bits;
  std::memcpy(&expected_bits, &expected, sizeof expected_bits);
  if (status != code::ok || value_bits != expected_bits) {
    fail(r, "status " + hex(status) + ", value " + hex(value_bits) + "; fast_float reads \"" +
                *number + "\" as " + hex(expected_bits));
  }
  return 0;
}
