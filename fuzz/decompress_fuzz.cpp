// The tool's decompressing source on intact, cut, damaged and arbitrary gzip
// and zstd streams, read through a pipe or a file with block sizes chosen by
// the input, against the libraries given the whole stream at once.
//
// Byte 0: bit 0 the format (gzip, zstd); bits 1-2 what is done to the stream
// made of the text (0 nothing, 1 cut short, 2 one byte changed, 3 no text:
// the rest is the stream after the magic bytes); bits 3-4 the members or
// frames the text is cut into, less one; bit 5 a pipe instead of a file;
// bit 6 a zstd checksum; bit 7 the higher compression level. Bytes 1-3 the
// source's compressed read, block size and blocks ahead, byte 4 the reads'
// size; bytes 5-8 where the stream is cut or changed, byte 9 the bits
// changed there. The rest is the text.
//
// Checked:
// - never a crash, a hang or a read outside memory, whatever the stream;
// - an intact stream gives the text;
// - a stream cut short gives a prefix of the text, and fails unless the cut
//   falls between members or frames;
// - whatever the stream, when the source gives it without failure, the
//   library given the whole stream at once (inflate on all of it; for zstd
//   ZSTD_decompress) succeeds with the same bytes; for gzip the two agree
//   also on failure, byte for byte up to it;
// - a failure names the compressed byte offset, at most the stream's size;
// - the source's bytes and failure do not depend on how the input arrives
//   (a pipe or a file, reads of any size) nor on whether a thread of its own
//   decompresses or the reading side does; with other block sizes the
//   failure is just the same (its offset may differ) and so are gzip's
//   bytes, while of zstd's one is a prefix of the other (a frame that fails
//   its checksum is written out as far as there was room).
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "byte_descriptors.hpp"
#include "common/tool_error.hpp"
#include "fuzz_input.hpp"
#include "input/compressed_source.hpp"

namespace {

using eurox::compression;
using fuzz_support::printable;

// Past this many bytes a stream is not followed to its end (zstd blocks of
// one repeated byte give 128 KiB from 4 bytes): the source is dropped there.
constexpr std::size_t kMostOutput = 32u << 20;

[[noreturn]] void fault(const char* what, std::string_view stream) {
  std::fprintf(stderr, "decompress_fuzz: %s [stream %s]\n", what,
               printable(stream.substr(0, 200)).c_str());
  __builtin_trap();
}

std::string gzip_member(std::string_view text, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    fault("deflateInit2 failed", text);
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
    fault("deflate did not finish", text);
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string zstd_frame(std::string_view text, int level, bool checksum) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0);
  std::string out(ZSTD_compressBound(text.size()), '\0');
  const std::size_t size =
      ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
  ZSTD_freeCCtx(context);
  if (ZSTD_isError(size)) {
    fault("ZSTD_compress2 failed", text);
  }
  out.resize(size);
  return out;
}

struct outcome {
  std::string bytes;
  std::optional<std::string> failure;
  bool whole = true;  // false: dropped past kMostOutput
};

// The input as the tool gets it: a pipe written in full and closed (when it
// holds the stream), or a file in memory.
class input_fd {
 public:
  input_fd(std::string_view stream, bool pipe) {
    if (pipe && stream.size() <= 65536 && byte_descriptors::open_pipe(fds_) == 0) {
      write_all(fds_[1], stream);
      ::close(fds_[1]);
      fds_[1] = -1;
      return;
    }
    fds_[0] = byte_descriptors::open_file_in_memory();
    if (fds_[0] < 0) {
      fault("no file in memory could be made", stream);
    }
    write_all(fds_[0], stream);
    ::lseek(fds_[0], 0, SEEK_SET);
  }
  ~input_fd() {
    for (int fd : fds_) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  input_fd(const input_fd&) = delete;
  input_fd& operator=(const input_fd&) = delete;

  int fd() const noexcept { return fds_[0]; }

 private:
  static void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n <= 0) {
        fault("writing the stream failed", bytes);
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int fds_[2] = {-1, -1};
};

// What the source gives for `stream`; nullopt when the stream does not open
// with magic bytes (the tool reads it as it is).
// The reading side decompresses: the thread could not be started.
std::thread no_thread(std::function<void()>) {
  throw std::system_error(EAGAIN, std::generic_category());
}

std::optional<outcome> decompressed(std::string_view stream, bool pipe,
                                    eurox::decompressing_source::sizes sizes, std::size_t capacity,
                                    eurox::decompressing_source::thread_start start =
                                        eurox::decompressing_source::start_own_thread) {
  input_fd input(stream, pipe);
  eurox::fd_source file(input.fd());
  const compression kind = eurox::look_for_compression(file);
  if (kind == compression::none) {
    return std::nullopt;
  }
  outcome got;
  eurox::decompressing_source source(file, kind, "in", {}, sizes, start);
  std::vector<char> buffer(capacity);
  try {
    while (const std::size_t n = source.read(buffer.data(), buffer.size())) {
      got.bytes.append(buffer.data(), n);
      if (got.bytes.size() > kMostOutput) {
        got.whole = false;
        break;
      }
    }
  } catch (const eurox::input_error& error) {
    got.failure = error.what();
  }
  return got;
}

struct oracle {
  std::string bytes;
  bool ok = false;
};

// zlib given the whole stream in one call per member, room for `room` bytes.
oracle inflate_at_once(std::string_view stream, std::size_t room) {
  oracle got;
  got.bytes.resize(room);
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    fault("inflateInit2 failed", stream);
  }
  z.next_in = reinterpret_cast<const Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(got.bytes.data());
  z.avail_out = static_cast<uInt>(room);
  for (;;) {
    const int status = inflate(&z, Z_FINISH);
    if (status == Z_STREAM_END && z.avail_in > 0) {
      inflateReset(&z);  // the next member
      continue;
    }
    got.ok = status == Z_STREAM_END;
    break;
  }
  got.bytes.resize(room - z.avail_out);
  inflateEnd(&z);
  return got;
}

oracle zstd_at_once(std::string_view stream, std::size_t room) {
  oracle got;
  got.bytes.resize(room);
  const std::size_t size =
      ZSTD_decompress(got.bytes.data(), got.bytes.size(), stream.data(), stream.size());
  got.ok = !ZSTD_isError(size);
  got.bytes.resize(got.ok ? size : 0);
  return got;
}

// The offset a failure message names.
std::optional<std::uint64_t> named_offset(const std::string& failure) {
  const std::string_view marker = "compressed byte offset ";
  const std::size_t at = failure.find(marker);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  std::uint64_t offset = 0;
  bool digits = false;
  for (std::size_t i = at + marker.size();
       i < failure.size() && failure[i] >= '0' && failure[i] <= '9'; ++i) {
    offset = offset * 10 + static_cast<std::uint64_t>(failure[i] - '0');
    digits = true;
  }
  return digits ? std::optional<std::uint64_t>(offset) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::InputReader input(data, size);
  const std::uint8_t mode = input.byte();
  const bool zstd = (mode & 1) != 0;
  const int damage = mode >> 1 & 3;
  const std::size_t parts = 1 + (mode >> 3 & 3);
  const bool pipe = (mode & 0x20) != 0;
  const bool checksum = (mode & 0x40) != 0;
  const bool high = (mode & 0x80) != 0;
  const eurox::decompressing_source::sizes sizes{std::size_t{1} + input.byte() % 64,
                                                 std::size_t{1} + input.byte() % 64,
                                                 std::size_t{1} + input.byte() % 3};
  const std::size_t capacity = std::size_t{1} + input.byte();
  const auto where = static_cast<std::uint32_t>(input.int32());
  const auto bits = static_cast<char>(input.byte() | 1);
  const std::string_view text = input.rest();

  // The stream, and where its members or frames end.
  std::string stream;
  std::vector<std::size_t> ends;
  if (damage == 3) {
    stream = zstd ? "\x28\xB5\x2F\xFD" : "\x1F\x8B";
    stream.append(text);
  } else {
    for (std::size_t part = 0; part < parts; ++part) {
      const std::string_view piece =
          text.substr(text.size() * part / parts,
                      text.size() * (part + 1) / parts - text.size() * part / parts);
      stream +=
          zstd ? zstd_frame(piece, high ? 12 : 1, checksum) : gzip_member(piece, high ? 9 : 1);
      ends.push_back(stream.size());
    }
  }
  if (damage == 1) {
    stream.resize(where % stream.size());
  } else if (damage == 2) {
    stream[where % stream.size()] ^= bits;
  }

  const std::optional<outcome> got = decompressed(stream, pipe, sizes, capacity);
  if (!got) {
    if (damage == 0 || damage == 3) {
      fault("a stream with its magic bytes is not known by them", stream);
    }
    return 0;  // cut or changed in its magic bytes
  }
  if (!got->whole) {
    return 0;
  }
  if (got->failure) {
    const std::optional<std::uint64_t> offset = named_offset(*got->failure);
    if (!offset || *offset > stream.size() || got->failure->rfind("in: ", 0) != 0) {
      fault(("a failure that names no offset within the stream: " + *got->failure).c_str(), stream);
    }
  }

  if (damage == 0 && (got->failure || got->bytes != text)) {
    fault("an intact stream does not give its text", stream);
  }
  if (damage == 1) {
    if (!text.starts_with(got->bytes)) {
      fault("a stream cut short gives bytes that are no prefix of its text", stream);
    }
    const bool between = std::find(ends.begin(), ends.end(), stream.size()) != ends.end();
    if (got->failure.has_value() == between) {
      fault(between ? "a stream cut between members or frames fails"
                    : "a stream cut inside a member or frame gives no failure",
            stream);
    }
  }

  const oracle whole = zstd ? zstd_at_once(stream, got->bytes.size() + 1)
                            : inflate_at_once(stream, got->bytes.size() + 1);
  if (!got->failure && (!whole.ok || whole.bytes != got->bytes)) {
    fault("the source gives what the library given the whole stream does not", stream);
  }
  if (!zstd && (whole.ok != !got->failure || whole.bytes != got->bytes)) {
    fault("the source and inflate given the whole stream disagree", stream);
  }

  // The same sizes through the other way in, read in other pieces, without
  // a thread: the same bytes and the same failure, its offset too. Other sizes: a failure
  // just the same, and for gzip the same bytes; zstd writes out a frame that
  // fails its checksum as far as its room allowed, so there one is a prefix
  // of the other.
  const std::optional<outcome> other_way = decompressed(stream, !pipe, sizes, 1 << 16, no_thread);
  if (!other_way || other_way->bytes != got->bytes || other_way->failure != got->failure) {
    fault("a pipe or a file, the reads' size, or a thread of its own change what the source gives",
          stream);
  }
  const std::optional<outcome> by_default = decompressed(stream, false, {}, 1 << 16);
  const auto prefixes = [](const std::string& a, const std::string& b) {
    return a.size() <= b.size() ? b.starts_with(a) : a.starts_with(b);
  };
  if (!by_default || by_default->failure.has_value() != got->failure.has_value() ||
      (zstd ? !prefixes(by_default->bytes, got->bytes) : by_default->bytes != got->bytes)) {
    fault("the block sizes change what the source gives", stream);
  }
  return 0;
}
