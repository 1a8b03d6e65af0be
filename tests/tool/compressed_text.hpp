// Text compressed by the libraries themselves, for the tests of compressed
// input: gzip members through zlib, zstd frames through libzstd, each whole
// text one member or frame.
#pragma once

#include <string>
#include <string_view>

namespace eurox_test {

// One gzip member holding `text`, at compression `level` (1 to 9).
std::string in_gzip(std::string_view text, int level = 6);

// One zstd frame holding `text`, at `level`, with a checksum of the text.
std::string in_zstd(std::string_view text, int level = 3);

// One zstd frame holding `text`, streamed without its size, so that its
// header asks for a window of 1 << `window_log` bytes however short the
// text (as `zstd --long=N` writes a pipe's).
std::string in_zstd_with_window(std::string_view text, int window_log);

// A zstd skippable frame carrying `payload`, which a reader passes over.
std::string zstd_skippable_frame(std::string_view payload);

}  // namespace eurox_test
