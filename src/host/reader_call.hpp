// The 80-byte record through which the host asks a reader to read one field,
// and through which the reader hands text on to standard_numeric_read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvanel {

struct reader_call {
  std::int32_t width;              // field width the host asks for
  std::int32_t decimals;           // decimals the host asks for
  const unsigned char* input;      // the field's bytes, not NUL-terminated
  std::int32_t length;             // bytes available at input
  unsigned char host_data_14[4];   // host's, carried unchanged
  void* result;                    // 8-byte floating-point value to fill
  unsigned char host_data_20[4];   // host's, carried unchanged
  std::int32_t result_info;        // 8 once standard_numeric_read has been called
  unsigned char host_data_28[16];  // host's, carried unchanged
  std::uint8_t flags;              // bit 0: test width and decimals against the limits
  unsigned char host_data_39[23];  // host's, carried unchanged
};

static_assert(sizeof(reader_call) == 80);
static_assert(offsetof(reader_call, width) == 0x00);
static_assert(offsetof(reader_call, decimals) == 0x04);
static_assert(offsetof(reader_call, input) == 0x08);
static_assert(offsetof(reader_call, length) == 0x10);
static_assert(offsetof(reader_call, host_data_14) == 0x14);
static_assert(offsetof(reader_call, result) == 0x18);
static_assert(offsetof(reader_call, host_data_20) == 0x20);
static_assert(offsetof(reader_call, result_info) == 0x24);
static_assert(offsetof(reader_call, host_data_28) == 0x28);
static_assert(offsetof(reader_call, flags) == 0x38);
static_assert(offsetof(reader_call, host_data_39) == 0x39);

inline constexpr std::uint8_t kCheckLimits = 0x01;

}  // namespace morvanel
