/*
 * Compresses a whole text in memory and hands back the finished stream as a string. The
 * compressing functions size their output by the library's worst-case bound before the first call,
 * so that no loop for more room is needed, and cut it to the bytes written at the end; the
 * skippable frame is put together by hand. A library call that fails a check marks the running
 * test as failed but does not stop it.
 */
#include "compressed_text.hpp"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>

namespace eurox_test {

std::string in_gzip(std::string_view text, int level) {
  z_stream stream{};
  // 16 + the largest window: a gzip wrapper around the deflate data.
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound depends on the level and wrapper set just above, so it is asked for after the
  // initialisation. With that much room, one Z_FINISH call reaches Z_STREAM_END.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string in_zstd(std::string_view text, int level) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  std::string out(ZSTD_compressBound(text.size()), '\0');
  const std::size_t size =
      ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
  EXPECT_FALSE(ZSTD_isError(size)) << ZSTD_getErrorName(size);
  ZSTD_freeCCtx(context);
  // An error code is a huge size_t, which resize could not take: a failure gives an empty string.
  out.resize(ZSTD_isError(size) ? 0 : size);
  return out;
}

std::string in_zstd_with_window(std::string_view text, int window_log) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, window_log);
  std::string out(ZSTD_compressBound(text.size()) + 64, '\0');
  ZSTD_outBuffer output{out.data(), out.size(), 0};
  // Ended by a second call: a frame made in one call says its size, and is
  // given a window no larger than that.
  ZSTD_inBuffer input{text.data(), text.size(), 0};
  std::size_t left = ZSTD_compressStream2(context, &output, &input, ZSTD_e_continue);
  EXPECT_FALSE(ZSTD_isError(left)) << ZSTD_getErrorName(left);
  ZSTD_inBuffer none{nullptr, 0, 0};
  left = ZSTD_compressStream2(context, &output, &none, ZSTD_e_end);
  EXPECT_EQ(left, 0u) << (ZSTD_isError(left) ? ZSTD_getErrorName(left) : "more to write");
  ZSTD_freeCCtx(context);
  out.resize(output.pos);
  return out;
}

std::string zstd_skippable_frame(std::string_view payload) {
  std::string frame = "\x50\x2A\x4D\x18";  // the first of the skippable magic numbers
  const auto size = static_cast<std::uint32_t>(payload.size());
  // The length goes out low byte first, whatever the machine's byte order: 300 bytes of payload,
  // 0x12C, give 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) {
    frame += static_cast<char>(size >> shift & 0xFF);
  }
  return frame.append(payload);
}

}  // namespace eurox_test
