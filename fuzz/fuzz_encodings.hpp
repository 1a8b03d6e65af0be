// The host encodings the fuzz targets choose among, with the byte the euro
// sign becomes in each ('E' where it takes several bytes or does not exist).
#pragma once

#include <array>
#include <cstdint>

#include "hostsim/encodings.hpp"

namespace fuzz_support {

struct encoding_case {
  std::int32_t id;
  const char* name;
  unsigned char euro_char;  // the euro sign converted into it, or 'E'
};

inline constexpr std::array kEncodings{
    encoding_case{hostsim::encoding_id::windows_1252, "WINDOWS-1252", 0x80},
    encoding_case{hostsim::encoding_id::iso_8859_15, "ISO-8859-15", 0xA4},
    encoding_case{hostsim::encoding_id::utf_8, "UTF-8", 'E'},
    encoding_case{hostsim::encoding_id::iso_8859_1, "ISO-8859-1", 'E'},
};

}  // namespace fuzz_support
