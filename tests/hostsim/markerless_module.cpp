// Exports both entries, but mcn_main hands out a block without the image marker.
#include <cstdint>
#include <cstring>

namespace {
const unsigned char kNotAnImage[112] = {'N', 'O', 'T', '_', 'A', 'N', '_', 'I', 'M', 'A', 'G', 'E'};
}

extern "C" __attribute__((visibility("default"))) const void* mcn_main(void*, std::uint64_t) {
  return kNotAnImage;
}

extern "C" __attribute__((visibility("default"))) std::int32_t tkvercn1(void* buffer) {
  std::memset(buffer, 0, 208);
  return 0;
}
