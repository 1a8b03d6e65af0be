// Every byte of every single-byte encoding the host knows, as the host gives
// it: the upper-case map, the class table and the character in UTF-16. The
// golden file is what the Linux host gives through iconv; the Windows host,
// with its code pages and tables, must give the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "hostsim/encodings.hpp"
#include "hostsim/host.hpp"

namespace hostsim {
namespace {

const char* const kGolden = MORVANEL_SOURCE_DIR "/tests/hostsim/encoding_tables.golden";

// One line per 8 bytes: "byte:upper/classes=utf16" with "----" for a byte
// that is no character.
std::string render(const encoding& e) {
  host h(e.id);
  std::string out = std::string(e.name) + "\n";
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    unsigned char wide[4] = {};
    std::int32_t length = sizeof wide;
    const status result =
        h.services().transcode(&byte, 1, e.id, wide, &length, encoding_id::utf_16le, 0);
    char cell[32];
    if (result == status_code::ok && length == 2) {
      std::snprintf(cell, sizeof cell, "%02x:%02x/%d=%04x", b, h.upcase_map()[b],
                    h.class_table()[b], wide[0] | (wide[1] << 8));
    } else {
      std::snprintf(cell, sizeof cell, "%02x:%02x/%d=----", b, h.upcase_map()[b],
                    h.class_table()[b]);
    }
    out += cell;
    out += b % 8 == 7 ? "\n" : " ";
  }
  return out;
}

TEST(EncodingGolden, SingleByteEncodingsGiveTheBytesOfTheLinuxHost) {
  std::string rendered;
  for (const encoding& e : known_encodings()) {
    if (e.max_char_bytes == 1) {
      rendered += render(e);
    }
  }
  // MORVANEL_WRITE_GOLDEN=1 on the Linux host writes the file afresh.
  if (std::getenv("MORVANEL_WRITE_GOLDEN") != nullptr) {
    std::ofstream(kGolden) << rendered;
  }
  std::ifstream golden(kGolden);
  ASSERT_TRUE(golden) << kGolden;
  std::stringstream expected;
  expected << golden.rdbuf();
  std::istringstream want(expected.str());
  std::istringstream got(rendered);
  std::string want_line;
  std::string got_line;
  int line = 0;
  while (std::getline(want, want_line)) {
    ++line;
    ASSERT_TRUE(std::getline(got, got_line)) << "rendering ends before golden line " << line;
    EXPECT_EQ(got_line, want_line) << "golden line " << line;
  }
  EXPECT_FALSE(std::getline(got, got_line)) << "rendering goes on after the golden file";
}

}  // namespace
}  // namespace hostsim
