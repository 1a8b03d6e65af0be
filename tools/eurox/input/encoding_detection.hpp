// The encoding of an input whose encoding is not named (--input-encoding):
// UTF-8 when its start is, else the European code page that reads its start
// best. Only the start is looked at, the first kEncodingSampleBytes that
// decide whether the input is read at all (binary_input_check), so that every
// --jobs, and every way a pipe delivers them, gives the same choice. On Linux
// uchardet is asked first and its answer taken where the tool's own guess
// (code_page_guess) finds it as good, within kDetectorMargin; it is among
// those code pages or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/encodings.hpp"
#include "input/binary_input_check.hpp"

namespace eurox {

inline constexpr std::size_t kEncodingSampleBytes = kBinaryCheckBytes;
// How much better the guess's own choice must read the start than the
// detector's to be taken instead (measured on exports in 27 languages, in
// each code page that writes them: 2 to 8 give the same choices).
inline constexpr std::int64_t kDetectorMargin = 2;

struct found_encoding {
  // UTF-8 when the start is UTF-8 (or no code page reads it as a European
  // language: then it stays UTF-8, and its invalid fields are refused).
  const hostsim::encoding* encoding = nullptr;
  bool utf8 = true;           // the start is valid UTF-8
  std::size_t looked_at = 0;  // bytes of the start looked at
};

// `start`: the input's first bytes, as many as the reader holds (at least
// kEncodingSampleBytes unless the input is shorter). Throws std::bad_alloc.
found_encoding find_input_encoding(std::string_view start);

// For a start that is not UTF-8: "SOURCE: not UTF-8; read as WINDOWS-1250
// (found in its first 4096 bytes; --input-encoding names another)", or that
// it stays UTF-8, without program name and line end.
std::string found_encoding_message(std::string_view source, const found_encoding& found);

}  // namespace eurox
