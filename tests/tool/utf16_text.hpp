// UTF-8 text in UTF-16, converted by the host's conversion rather than by the
// tool's own codec, so that each is a check on the other.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "hostsim/encodings.hpp"

namespace eurox_test {

inline std::string in_utf16(std::string_view utf8, bool little_endian) {
  const hostsim::encoding& from = *hostsim::find_encoding(hostsim::encoding_id::utf_8);
  const hostsim::encoding& to = *hostsim::find_encoding(
      little_endian ? hostsim::encoding_id::utf_16le : hostsim::encoding_id::utf_16be);
  std::string out(2 * utf8.size() + 2, '\0');
  std::size_t written = 0;
  EXPECT_EQ(
      hostsim::convert_text(utf8.data(), utf8.size(), from, out.data(), out.size(), to, &written),
      hostsim::status_code::ok);
  out.resize(written);
  return out;
}

inline std::string in_utf16le(std::string_view utf8) {
  return in_utf16(utf8, true);
}

inline std::string in_utf16be(std::string_view utf8) {
  return in_utf16(utf8, false);
}

}  // namespace eurox_test
