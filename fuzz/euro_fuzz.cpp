// Fuzz target for the euro sign resolution: acquire_euro_state and
// resolve_euro_char over the simulated host, with any "DEBUG" value (shorter
// and longer than the 200 bytes examined), four host encodings and scripted
// conversions, against a reference written here from the rules:
//
//   converted byte  0x80 (WINDOWS-1252), 0xA4 (ISO-8859-15), 'E' (UTF-8 and
//                   ISO-8859-1, which has no euro sign); under a scripted
//                   conversion: 'E' on failure or for more than one byte,
//                   0x00 for none, else the byte written
//   override        the value up to its NUL, first 200 bytes, upper-cased,
//                   blanks removed; at the first "EURO=", two upper-case
//                   hexadecimal digits give the byte, anything else leaves
//                   the converted one
//
// Upper-casing in the reference: ASCII bytes as toupper, every other byte
// stays a byte of 0x80 or above, which can match none of "EURO=", the digits
// or a blank. For the single-byte encodings the set-up checks that the host's
// map agrees; under UTF-8 the host changes a character only into one of the
// same byte length, and no byte of a multi-byte character is ASCII.
//
// Input: byte 0 chooses the encoding, a scripted conversion and whether the
// option is set. A scripted conversion takes the next bytes (result, output
// length, output); an option the next byte, which says how its value is made
// (the rest of the input as it is, or with a key of mixed case and blanks put
// in at a chosen point). An exhausted input reads as zeros, so every input is
// usable.
//
// The euro state is created once, as another module would, filled with a
// known byte: only its byte 24 may change. Nothing may call a slot the host
// does not fill, and nothing is reported as a failure.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "euro/euro_state.hpp"
#include "fuzz_encodings.hpp"
#include "fuzz_fixture.hpp"
#include "fuzz_input.hpp"
#include "host/host_context.hpp"
#include "hostsim/host.hpp"
#include "hostsim/host_controls.hpp"

namespace {

using fuzz_support::InputReader;
using fuzz_support::printable;

constexpr std::string_view kStateKey = "__FMT_TAVELNOR";
constexpr std::size_t kStateSize = 32;
constexpr std::size_t kEuroCharAt = 24;
constexpr std::uint8_t kStateFill = 0x3C;
constexpr std::size_t kOptionBytesExamined = 200;

using fuzz_support::encoding_case;
using fuzz_support::kEncodings;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "euro_fuzz: %s\n", what);
  __builtin_trap();
}

// One host for the process: the module keeps one host context, and the
// registry keeps the record that the module must find again every time.
struct fixture {
  hostsim::host host{hostsim::encoding_id::windows_1252};
  unsigned char* state = nullptr;
  std::int32_t encoding = hostsim::encoding_id::windows_1252;

  fixture() {
    morvanel::current_host = static_cast<morvanel::host_context*>(host.context());
    for (const encoding_case& e : kEncodings) {
      host.set_encoding(e.id);
      if (e.id != hostsim::encoding_id::utf_8 && !map_keeps_ascii_apart()) {
        std::fprintf(stderr, "euro_fuzz: the %s upper-case map mixes ASCII and other bytes\n",
                     e.name);
        __builtin_trap();
      }
    }
    host.set_encoding(encoding);
    host.controls().registry_allocator().set_fill(kStateFill);
    state = static_cast<unsigned char*>(host.registry().create_item(kStateKey, kStateSize));
    if (state == nullptr) {
      fail("the euro state could not be created");
    }
  }

  // What the reference assumes of a single-byte map.
  bool map_keeps_ascii_apart() const {
    const auto map = host.upcase_map();
    for (int b = 0; b < 256; ++b) {
      const bool ascii = b < 0x80;
      if (ascii ? map[b] != (b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b) : map[b] < 0x80) {
        return false;
      }
    }
    return true;
  }

  void use_encoding(std::int32_t id) {
    if (id != encoding) {
      host.set_encoding(id);
      encoding = id;
    }
  }
};

// --- what the input sets up ---------------------------------------------------

// A key of mixed case with a blank before one of its characters or its
// digits, or between all of them; then the two digits.
std::string make_key(std::uint8_t variant, std::uint8_t hi, std::uint8_t lo) {
  // Mostly hexadecimal digits of either case; the upper half of the byte
  // values stands for itself.
  constexpr std::string_view kDigitChoices = "0123456789abcdefABCDEF";
  auto digit = [&](std::uint8_t b) {
    return b < 0x80 ? kDigitChoices[b % kDigitChoices.size()] : static_cast<char>(b);
  };
  const std::string letters = "EURO=";
  std::string parts[7];
  for (std::size_t i = 0; i < letters.size(); ++i) {
    char c = letters[i];
    if ((variant >> i & 1) != 0 && c != '=') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    parts[i] = c;
  }
  parts[5] = digit(hi);
  parts[6] = digit(lo);
  const int blank_at = variant >> 5;  // 0: none; 1 to 6: before part blank_at; 7: everywhere
  std::string key;
  for (int i = 0; i < 7; ++i) {
    if ((blank_at == 7 && i > 0) || (blank_at != 0 && blank_at != 7 && i == blank_at)) {
      key += ' ';
    }
    key += parts[i];
  }
  return key;
}

// --- the reference ------------------------------------------------------------

bool is_upper_hex(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int hex_value(unsigned char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

unsigned char reference_converted(const encoding_case& encoding,
                                  const std::optional<hostsim::transcode_script>& script) {
  if (!script) {
    return encoding.euro_char;
  }
  // More than the 4 bytes of room fail as well: 'E' either way.
  if (script->result != hostsim::status_code::ok || script->output.size() > 1) {
    return 'E';
  }
  return script->output.empty() ? 0x00 : static_cast<unsigned char>(script->output[0]);
}

unsigned char reference_euro_char(unsigned char converted,
                                  const std::optional<std::string>& option) {
  if (!option) {
    return converted;
  }
  std::string_view value = *option;
  value = value.substr(0, value.find('\0'));
  value = value.substr(0, kOptionBytesExamined);
  std::string cleaned;
  for (const char c : value) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      cleaned += '\x80';  // some byte of 0x80 or above: it matches nothing sought
      continue;
    }
    if (b >= 'a' && b <= 'z') {
      b = static_cast<unsigned char>(b - 'a' + 'A');
    }
    if (b != ' ') {
      cleaned += static_cast<char>(b);
    }
  }
  const std::size_t key = cleaned.find("EURO=");
  if (key == std::string::npos || key + 7 > cleaned.size()) {
    return converted;
  }
  const auto hi = static_cast<unsigned char>(cleaned[key + 5]);
  const auto lo = static_cast<unsigned char>(cleaned[key + 6]);
  if (!is_upper_hex(hi) || !is_upper_hex(lo)) {
    return converted;
  }
  return static_cast<unsigned char>(hex_value(hi) * 16 + hex_value(lo));
}

}  // namespace

FUZZ_SUPPORT_FIXTURE(fixture, "euro_fuzz")

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fixture& f = the_fixture();
  hostsim::host& host = f.host;
  InputReader in(data, size);

  // Byte 0: bits 0-1 the encoding, bit 2 a scripted conversion, bit 3 the option set.
  const std::uint8_t setup = in.byte();
  const encoding_case& encoding = kEncodings[setup & 3];
  f.use_encoding(encoding.id);

  std::optional<hostsim::transcode_script> script;
  if ((setup & 0x04) != 0) {
    // Next: the result (0 succeeds), the output length (0 to 5), the output.
    const std::uint8_t result = in.byte();
    const std::uint8_t length = in.byte();
    script = hostsim::transcode_script{
        result == 0 ? hostsim::status_code::ok : hostsim::status_code::unrepresentable,
        std::string(in.take(length % 6))};
  }
  host.controls().script_transcode(script);

  // Then, with the option set: bit 0 clear, the rest is the value; set, the key
  // goes in at the next byte's offset (plus 256 with bit 1) of the rest, with
  // the next byte's case and blanks and the two bytes after it as digits.
  std::optional<std::string> option;
  if ((setup & 0x08) != 0) {
    const std::uint8_t form = in.byte();
    if ((form & 1) == 0) {
      option = std::string(in.rest());
    } else {
      const std::size_t at = in.byte() + (form & 0x02 ? 256u : 0u);
      const std::uint8_t variant = in.byte();
      const std::uint8_t hi = in.byte();
      const std::uint8_t lo = in.byte();
      std::string value(in.rest());
      const std::string key = make_key(variant, hi, lo);
      // Short of bytes, blanks make up the room before the key.
      if (value.size() < at) {
        value.resize(at, ' ');
      }
      value.insert(at, key);
      option = std::move(value);
    }
    host.set_option("DEBUG", *option);
  } else {
    host.clear_option("DEBUG");
  }

  morvanel::euro_state* state = morvanel::acquire_euro_state();
  if (static_cast<void*>(state) != f.state) {
    fail("acquire_euro_state did not yield the record under the key");
  }
  morvanel::resolve_euro_char(state);

  const unsigned char expected = reference_euro_char(reference_converted(encoding, script), option);
  const unsigned char got = f.state[kEuroCharAt];
  if (got != expected) {
    std::fprintf(stderr, "euro_fuzz: euro_char: expected 0x%02X, got 0x%02X (%s%s, DEBUG %s[%s])\n",
                 expected, got, encoding.name, script ? ", scripted conversion" : "",
                 option ? "" : "unset", option ? printable(*option).c_str() : "");
    __builtin_trap();
  }
  for (std::size_t i = 0; i < kStateSize; ++i) {
    if (i != kEuroCharAt && f.state[i] != kStateFill) {
      std::fprintf(stderr, "euro_fuzz: euro state byte %zu changed to 0x%02X\n", i, f.state[i]);
      __builtin_trap();
    }
  }
  if (host.controls().misuse_count() != 0) {
    fail("a slot the host does not fill was called");
  }
  if (!host.controls().failures().empty()) {
    fail("a failure was reported");
  }
  return 0;
}
