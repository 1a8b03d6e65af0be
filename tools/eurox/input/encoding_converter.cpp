#include "input/encoding_converter.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include <stdexcept>

#include "common/utf8_decode.hpp"

namespace eurox {
namespace {

const hostsim::encoding& known(std::string_view name) {
  const hostsim::encoding* e = hostsim::find_encoding(name);
  if (e == nullptr) {
    throw std::invalid_argument("unknown encoding " + std::string(name) +
                                " (known: " + hostsim::known_encoding_names() + ")");
  }
  return *e;
}

const hostsim::encoding& utf8() {
  return *hostsim::find_encoding(hostsim::encoding_id::utf_8);
}

// All of `text` converted by the host's rules into `out`; its status.
// Throws std::bad_alloc when the conversion could not be had for lack of
// memory, which is no answer about the encodings.
hostsim::status convert_whole(hostsim::text_conversion& conversion, std::string_view text,
                              std::string& out) {
  // Four bytes per input byte covers every host encoding; grow should one
  // ever need more.
  out.resize(text.size() * 4 + 16);
  for (;;) {
    std::size_t written = 0;
    const hostsim::status s =
        conversion.convert(text.data(), text.size(), out.data(), out.size(), &written);
    if (s == hostsim::status_code::out_of_memory) {
      throw std::bad_alloc();
    }
    if (s != hostsim::status_code::destination_full) {
      out.resize(s == hostsim::status_code::ok ? written : 0);
      return s;
    }
    out.resize(out.size() * 2);
  }
}

// A plain loop: fields are short, and eight bytes at a time read no faster.
bool is_ascii(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether every ASCII byte, alone and in a run, converts to itself.
bool ascii_converts_to_itself(hostsim::text_conversion& conversion) {
  std::string all(128, '\0');
  for (int b = 0; b < 128; ++b) {
    all[static_cast<std::size_t>(b)] = static_cast<char>(b);
  }
  std::string out;
  if (convert_whole(conversion, all, out) != hostsim::status_code::ok || out != all) {
    return false;
  }
  for (char b : all) {
    if (convert_whole(conversion, std::string_view(&b, 1), out) != hostsim::status_code::ok ||
        out.size() != 1 || out[0] != b) {
      return false;
    }
  }
  return true;
}

// The code point of the one UTF-8 character that is all of `text`, or 0.
std::uint32_t only_code_point(std::string_view text) noexcept {
  if (text.empty()) {
    return 0;
  }
  const utf8_sequence sequence = decode_utf8(text, 0);
  return sequence.length == text.size() ? sequence.code_point : 0;
}

}  // namespace

encoding_converter::encoding_converter(std::string_view from, std::string_view to)
    : from_encoding_(&known(from)),
      to_encoding_(&known(to)),
      from_(from_encoding_->name),
      to_(to_encoding_->name),
      conversion_(*from_encoding_, *to_encoding_),
      same_encoding_(from_encoding_->id == to_encoding_->id) {
  if (!same_encoding_) {
    tables_ = tables_for_pair();
  }
}

std::shared_ptr<const encoding_converter::pair_tables> encoding_converter::tables_for_pair() {
  struct learnt {
    std::int32_t from;
    std::int32_t to;
    std::shared_ptr<const pair_tables> tables;
  };
  static std::mutex mutex;
  static std::vector<learnt> pairs;
  const std::lock_guard lock(mutex);
  for (const learnt& pair : pairs) {
    if (pair.from == from_encoding_->id && pair.to == to_encoding_->id) {
      return pair.tables;
    }
  }
  auto tables = std::make_shared<pair_tables>();
  tables->ascii_unchanged = ascii_converts_to_itself(conversion_);
  // The tables stay because they are measured to matter (bin/encoding_bench,
  // corpus fields): 14 ns a field against 53 ns through the host's conversion
  // kept open, from UTF-8, and 14 against 58 ns from WINDOWS-1252; the whole
  // tool on a million lines took 99 ms of CPU with them, 109 without (10 %).
  // Other pairs (multi-byte into multi-byte) go through the host per field.
  if (from_encoding_->max_char_bytes == 1) {
    build_byte_table(*tables);
  } else if (tables->ascii_unchanged && from_encoding_->id == hostsim::encoding_id::utf_8 &&
             to_encoding_->max_char_bytes == 1) {
    build_utf8_table(*tables);
  }
  pairs.push_back({from_encoding_->id, to_encoding_->id, tables});
  return tables;
}

void encoding_converter::build_byte_table(pair_tables& tables) {
  tables.byte_table.assign(256, {});
  std::string out;
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (convert_whole(conversion_, std::string_view(&byte, 1), out) == hostsim::status_code::ok &&
        !out.empty() && out.size() <= tables.byte_table[0].size()) {
      std::memcpy(tables.byte_table[b].data(), out.data(), out.size());
      tables.byte_lengths[b] = static_cast<std::uint8_t>(out.size());
    }
  }
}

void encoding_converter::build_utf8_table(pair_tables& tables) {
  std::vector<std::uint16_t> table(0x10000, 0);
  hostsim::text_conversion decoding(*to_encoding_, utf8());
  std::string character;
  std::string encoded;
  for (int b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    if (convert_whole(decoding, std::string_view(&byte, 1), character) !=
        hostsim::status_code::ok) {
      continue;
    }
    const std::uint32_t point = only_code_point(character);
    // The byte the host gives for the character, not the byte it came from.
    if (point >= 0x80 && point < table.size() &&
        convert_whole(conversion_, character, encoded) == hostsim::status_code::ok &&
        encoded.size() == 1) {
      table[point] = static_cast<std::uint16_t>(static_cast<unsigned char>(encoded[0]) + 1);
    }
  }
  tables.utf8_table = std::move(table);
}

bool encoding_converter::convert_with_byte_table(std::string_view field, std::size_t& length) {
  if (scratch_.size() < field.size() * 4) {
    scratch_.resize(field.size() * 4);
  }
  char* out = scratch_.data();
  const pair_tables& tables = *tables_;
  for (const char c : field) {
    const auto b = static_cast<unsigned char>(c);
    const std::size_t n = tables.byte_lengths[b];
    if (n == 0) {
      return false;
    }
    std::memcpy(out, tables.byte_table[b].data(), n);
    out += n;
  }
  length = static_cast<std::size_t>(out - scratch_.data());
  return true;
}

bool encoding_converter::convert_with_utf8_table(std::string_view field, std::size_t& length) {
  if (scratch_.size() < field.size()) {
    scratch_.resize(field.size());
  }
  char* out = scratch_.data();
  const std::vector<std::uint16_t>& table = tables_->utf8_table;
  for (std::size_t at = 0; at < field.size();) {
    const utf8_sequence sequence = decode_utf8(field, at);
    // Invalid bytes and characters past the table: the host's conversion
    // tells what is wrong, or converts them.
    if (sequence.length == 0 || sequence.code_point >= table.size()) {
      return false;
    }
    at += sequence.length;
    if (sequence.code_point < 0x80) {
      *out++ = static_cast<char>(sequence.code_point);
      continue;
    }
    const std::uint16_t mapped = table[sequence.code_point];
    if (mapped == 0) {
      return false;
    }
    *out++ = static_cast<char>(mapped - 1);
  }
  length = static_cast<std::size_t>(out - scratch_.data());
  return true;
}

encoding_converter::result encoding_converter::convert(std::string_view field) {
  if (same_encoding_ || (tables_->ascii_unchanged && is_ascii(field))) {
    return {hostsim::status_code::ok, field};
  }
  std::size_t length = 0;
  if ((!tables_->byte_table.empty() && convert_with_byte_table(field, length)) ||
      (!tables_->utf8_table.empty() && convert_with_utf8_table(field, length))) {
    return {hostsim::status_code::ok, std::string_view(scratch_.data(), length)};
  }
  const hostsim::status s = convert_whole(conversion_, field, scratch_);
  if (s == hostsim::status_code::out_of_memory) {
    throw std::bad_alloc();  // the host's conversion had no memory: no fault of the text
  }
  if (s != hostsim::status_code::ok) {
    return {s, {}};
  }
  return {s, scratch_};
}

bool splits_lines_bytewise(std::string_view encoding) {
  const hostsim::encoding* e = hostsim::find_encoding(encoding);
  if (e == nullptr) {
    return false;
  }
  hostsim::text_conversion conversion(utf8(), *e);
  std::string out;
  const auto is = [&](const char* character, char byte) {
    return convert_whole(conversion, character, out) == hostsim::status_code::ok &&
           out == std::string_view(&byte, 1);
  };
  return is("\n", '\n') && is("\r", '\r');
}

}  // namespace eurox
