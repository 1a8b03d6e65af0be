// The decompressing source of a build without zlib and libzstd (configured
// with MORVANEL_DECOMPRESSION=OFF): compressed input is known by its magic
// bytes and refused as a whole, with a word on how to read it. No object of
// it is ever made.
#include <string>
#include <utility>

#include "common/tool_error.hpp"
#include "input/compressed_source.hpp"

namespace eurox {

class stream_decoder {
 public:
  virtual ~stream_decoder() = default;
};

std::thread decompressing_source::start_own_thread(std::function<void()> body) {
  return std::thread(std::move(body));
}

decompressing_source::decompressing_source(fd_source& from, compression kind,
                                           std::string_view label, decompression_limits limits)
    : decompressing_source(from, kind, label, limits, sizes{}) {}

decompressing_source::decompressing_source(fd_source& from, compression kind,
                                           std::string_view label, decompression_limits,
                                           sizes given, thread_start)
    : from_(from), kind_(kind), label_(label), sizes_(given) {
  throw input_error(label_ + ": is " + std::string(compression_name(kind_)) +
                    " data, which this build of eurox does not decompress; decompress it "
                    "first and read the text");
}

decompressing_source::~decompressing_source() = default;

std::size_t decompressing_source::read(char*, std::size_t) {
  return 0;
}

bool decompressing_source::read_ahead() {
  return false;
}

bool decompressing_source::ready() const {
  return true;
}

std::uint64_t decompressing_source::compressed_bytes_for(
    std::uint64_t decompressed) const noexcept {
  return decompressed;
}

}  // namespace eurox
