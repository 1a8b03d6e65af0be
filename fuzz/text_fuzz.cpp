// Fuzz target for the byte field primitives: every routine, under every length
// rule it knows, against a plain reference version written here from the rules
// (standard string searches, a vector of survivors, a field laid out afresh).
//
// Input: byte 0 picks the routine; the routine then takes its argument choices
// (length form, number, byte value, mode, ...) from the next bytes, and the
// remaining bytes are its text, split in two where it needs a second one (set
// or pattern). An exhausted input reads as zeros, so every input is usable.
//
// Text arguments live in heap blocks of exactly their size (plus the NUL of a
// NUL-terminated form), so the address sanitizer catches a one-byte overrun.
// A mismatch prints what differed and stops the process.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_input.hpp"
#include "text/field.hpp"

namespace {

using fuzz_support::InputReader;
using fuzz_support::printable;

using morvanel::find_char;
using morvanel::find_text;
using morvanel::justify_field;
using morvanel::min_int;
using morvanel::span_not_char;
using morvanel::squeeze_chars;

// How a text argument is passed. Each routine accepts a subset (below).
enum class Form {
  full,            // the whole block, its exact length
  prefix,          // the block, a length from 0 to its size
  zero,            // the block, length 0
  negative,        // the block, a negative length (not a NUL-terminated rule)
  nul_terminated,  // the block with a NUL after it, a negative length
  null_any,        // a null address with any length
  null_empty,      // a null address with length 0 or a negative one
};

constexpr std::array kScanForms{Form::full, Form::prefix, Form::zero, Form::negative,
                                Form::null_any};
constexpr std::array kMeasuredForms{Form::full, Form::prefix, Form::zero, Form::nul_terminated,
                                    Form::null_empty};
constexpr std::array kSearchedForms{Form::full, Form::prefix, Form::zero, Form::negative,
                                    Form::null_empty};
constexpr std::array kJustifiedForms{Form::full, Form::prefix, Form::zero, Form::negative};

// The choices for one text argument, read before the text itself.
struct ArgChoice {
  std::uint8_t form;
  std::int32_t number;  // source of the prefix length or of the negative length

  static ArgChoice read(InputReader& in) {
    const std::uint8_t form = in.byte();
    return {form, in.int32()};
  }
};

std::int32_t to_negative(std::int32_t number) {
  return number < 0 ? number : -1 - number;
}

// One text argument as the routine receives it: an address and a length.
class TextArg {
 public:
  TextArg(ArgChoice choice, std::span<const Form> forms, std::string_view bytes)
      : form_(forms[choice.form % forms.size()]) {
    if (form_ == Form::null_any || form_ == Form::null_empty) {
      length_ = form_ == Form::null_any || choice.number <= 0 ? choice.number : -choice.number;
      return;
    }
    size_ = bytes.size() + (form_ == Form::nul_terminated ? 1 : 0);
    block_ = std::make_unique<unsigned char[]>(size_);
    std::memcpy(block_.get(), bytes.data(), bytes.size());
    const auto size = static_cast<std::int32_t>(bytes.size());
    switch (form_) {
      case Form::full:
        length_ = size;
        break;
      case Form::prefix:
        length_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(choice.number) %
                                            static_cast<std::uint32_t>(size + 1));
        break;
      case Form::zero:
        length_ = 0;
        break;
      default:  // negative and nul_terminated; the NUL is already in the cleared block
        length_ = to_negative(choice.number);
        break;
    }
  }

  unsigned char* address() const { return block_.get(); }
  const char* chars() const { return reinterpret_cast<const char*>(block_.get()); }
  std::int32_t length() const { return length_; }
  bool is_null() const { return block_ == nullptr; }
  bool is_nul_terminated() const { return form_ == Form::nul_terminated; }
  // What the block holds now, all of it.
  std::string block() const { return std::string(chars(), size_); }

 private:
  Form form_;
  std::int32_t length_ = 0;
  std::size_t size_ = 0;
  std::unique_ptr<unsigned char[]> block_;
};

// --- reporting --------------------------------------------------------------

[[noreturn]] void mismatch(const char* routine, const char* what, const std::string& expected,
                           const std::string& actual) {
  std::fprintf(stderr, "text_fuzz: %s: %s: expected [%s], got [%s]\n", routine, what,
               expected.c_str(), actual.c_str());
  __builtin_trap();
}

void check_value(const char* routine, const char* what, std::int32_t expected,
                 std::int32_t actual) {
  if (expected != actual) {
    mismatch(routine, what, std::to_string(expected), std::to_string(actual));
  }
}

void check_block(const char* routine, const std::string& expected, const TextArg& arg) {
  if (expected != arg.block()) {
    mismatch(routine, "field bytes", printable(expected), printable(arg.block()));
  }
}

// --- reference versions, straight from the rules ----------------------------

std::int32_t index_or_none(std::size_t position) {
  return position == std::string_view::npos ? -1 : static_cast<std::int32_t>(position);
}

// The bytes a NUL-terminated argument stands for: everything before the first NUL.
std::string up_to_nul(const std::string& block) {
  return block.substr(0, block.find('\0'));
}

std::int32_t reference_scan(const TextArg& text, int byte, bool want_equal) {
  if (text.is_null() || text.length() <= 0) {
    return -1;
  }
  const std::string_view field(text.chars(), static_cast<std::size_t>(text.length()));
  const char wanted = static_cast<char>(byte & 0xFF);
  return index_or_none(want_equal ? field.find(wanted) : field.find_first_not_of(wanted));
}

struct Squeezed {
  std::string block;
  std::int32_t kept;
};

Squeezed reference_squeeze(const TextArg& text, const TextArg& set) {
  std::string block = text.block();
  if (text.is_null()) {
    return {block, 0};
  }
  const std::string original = text.is_nul_terminated()
                                   ? up_to_nul(block)
                                   : block.substr(0, static_cast<std::size_t>(text.length()));
  if (original.empty()) {
    return {block, 0};
  }
  std::string set_bytes;
  if (set.is_nul_terminated()) {
    set_bytes = up_to_nul(set.block());
  } else if (!set.is_null()) {
    set_bytes = set.block().substr(0, static_cast<std::size_t>(set.length()));
  }
  std::vector<char> survivors;
  for (const char c : original) {
    if (set_bytes.find(c) == std::string::npos) {
      survivors.push_back(c);
    }
  }
  std::copy(survivors.begin(), survivors.end(), block.begin());
  if (text.is_nul_terminated()) {
    block[survivors.size()] = '\0';
  } else {
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(survivors.size()),
              block.begin() + static_cast<std::ptrdiff_t>(original.size()), ' ');
  }
  return {block, static_cast<std::int32_t>(survivors.size())};
}

std::int32_t reference_find_text(const TextArg& text, const TextArg& pattern) {
  if (pattern.length() == 0 || pattern.is_null()) {
    return 0;
  }
  const std::string wanted =
      pattern.length() > 0 ? pattern.block().substr(0, static_cast<std::size_t>(pattern.length()))
                           : up_to_nul(pattern.block());
  if (wanted.empty()) {  // "" NUL-terminated: found at 0 like the other empty patterns
    return 0;
  }
  if (text.length() <= 0) {
    return -1;
  }
  const std::string_view field(text.chars(), static_cast<std::size_t>(text.length()));
  return index_or_none(field.find(wanted));
}

struct Justified {
  std::string block;
  std::int32_t content_length;
  std::int32_t content_offset;
};

Justified reference_justify(const TextArg& field, char mode) {
  std::string block = field.block();
  if (field.length() <= 0) {
    return {block, 0, 0};
  }
  const auto length = static_cast<std::size_t>(field.length());
  const std::string_view old_field(block.data(), length);
  const std::size_t first = old_field.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {block, 0, 0};
  }
  const std::size_t last = old_field.find_last_not_of(' ');
  const std::string content(old_field.substr(first, last - first + 1));
  const auto content_length = static_cast<std::int32_t>(content.size());
  std::int32_t offset = 0;
  switch (mode) {
    case 'L':
    case 'l':
      offset = 0;
      break;
    case 'R':
    case 'r':
      offset = field.length() - content_length;
      break;
    case 'C':
    case 'c':
      offset = field.length() - (field.length() + content_length + 1) / 2;
      break;
    default:  // measured, not moved
      return {block, content_length, static_cast<std::int32_t>(first)};
  }
  std::string laid_out(length, ' ');
  laid_out.replace(static_cast<std::size_t>(offset), content.size(), content);
  block.replace(0, length, laid_out);
  return {block, content_length, offset};
}

// --- one routine per input --------------------------------------------------

// Only the low 8 bits of the byte value count; the high ones come from the input too.
int read_byte_value(InputReader& in) {
  const int low = in.byte();
  const int high = static_cast<std::int8_t>(in.byte());
  return low + 256 * high;
}

void fuzz_scans(InputReader& in, bool find) {
  const ArgChoice choice = ArgChoice::read(in);
  const int byte = read_byte_value(in);
  const TextArg text(choice, kScanForms, in.rest());
  if (find) {
    check_value("find_char", "index", reference_scan(text, byte, true),
                find_char(text.address(), text.length(), byte));
  } else {
    check_value("span_not_char", "index", reference_scan(text, byte, false),
                span_not_char(text.address(), text.length(), byte));
  }
}

// The first `split` bytes (modulo the size) are the first text, the rest the second.
std::pair<std::string_view, std::string_view> split_rest(InputReader& in) {
  const std::uint8_t split = in.byte();
  const std::string_view rest = in.rest();
  const std::size_t first_size = split % (rest.size() + 1);
  return {rest.substr(0, first_size), rest.substr(first_size)};
}

void fuzz_squeeze(InputReader& in) {
  const ArgChoice text_choice = ArgChoice::read(in);
  const ArgChoice set_choice = ArgChoice::read(in);
  const auto [text_bytes, set_bytes] = split_rest(in);
  TextArg text(text_choice, kMeasuredForms, text_bytes);
  const TextArg set(set_choice, kMeasuredForms, set_bytes);
  const Squeezed expected = reference_squeeze(text, set);
  const std::int32_t kept = squeeze_chars(text.address(), text.length(), set.chars(), set.length());
  check_value("squeeze_chars", "bytes left", expected.kept, kept);
  check_block("squeeze_chars", expected.block, text);
}

void fuzz_find_text(InputReader& in) {
  const ArgChoice text_choice = ArgChoice::read(in);
  const ArgChoice pattern_choice = ArgChoice::read(in);
  const auto [text_bytes, pattern_bytes] = split_rest(in);
  const TextArg text(text_choice, kSearchedForms, text_bytes);
  const TextArg pattern(pattern_choice, kMeasuredForms, pattern_bytes);
  check_value("find_text", "index", reference_find_text(text, pattern),
              find_text(text.address(), text.length(), pattern.address(), pattern.length()));
}

// Mostly the six moving modes, sometimes any byte at all.
char read_mode(InputReader& in) {
  constexpr std::string_view kMovingModes = "lLrRcC";
  const auto selector = static_cast<std::size_t>(in.byte() % 8);
  const auto other = static_cast<char>(in.byte());
  return selector < kMovingModes.size() ? kMovingModes[selector] : other;
}

void fuzz_justify(InputReader& in) {
  const ArgChoice choice = ArgChoice::read(in);
  const char mode = read_mode(in);
  const std::uint8_t outputs = in.byte();  // bit 0: no content length, bit 1: no offset
  TextArg field(choice, kJustifiedForms, in.rest());
  const Justified expected = reference_justify(field, mode);

  constexpr std::int32_t kUnwritten = 0x7EADBEEF;
  std::int32_t content_length = kUnwritten;
  std::int32_t content_offset = kUnwritten;
  justify_field(field.address(), field.length(), mode,
                (outputs & 1) != 0 ? nullptr : &content_length,
                (outputs & 2) != 0 ? nullptr : &content_offset);
  check_block("justify_field", expected.block, field);
  check_value("justify_field", "content length",
              (outputs & 1) != 0 ? kUnwritten : expected.content_length, content_length);
  check_value("justify_field", "content offset",
              (outputs & 2) != 0 ? kUnwritten : expected.content_offset, content_offset);
}

void fuzz_min_int(InputReader& in) {
  const std::int32_t a = in.int32();
  const std::int32_t b = in.int32();
  check_value("min_int", "result", std::min(a, b), min_int(a, b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  switch (in.byte() % 6) {
    case 0:
      fuzz_scans(in, false);
      break;
    case 1:
      fuzz_scans(in, true);
      break;
    case 2:
      fuzz_squeeze(in);
      break;
    case 3:
      fuzz_find_text(in);
      break;
    case 4:
      fuzz_justify(in);
      break;
    default:
      fuzz_min_int(in);
      break;
  }
  return 0;
}
