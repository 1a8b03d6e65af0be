// The 80-byte record through which the host asks a reader routine to read one
// field, and a builder that owns one record and the 8-byte value it points at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "hostsim/status.hpp"

namespace hostsim {

struct reader_call_record {
  std::int32_t width;        // field width in bytes
  std::int32_t decimals;     // implied decimals
  const void* input;         // the field's bytes, not NUL-terminated
  std::int32_t length;       // bytes available at input
  std::uint8_t host_14[4];   // host's own
  void* result;              // 8-byte value the reader fills
  std::uint8_t host_20[4];   // host's own
  std::int32_t result_info;  // set by the reader
  std::uint8_t host_28[16];  // host's own
  std::uint8_t flags;        // bit 0: reader checks width and decimals against its limits
  std::uint8_t host_39[23];  // host's own
};
static_assert(sizeof(reader_call_record) == 80);
static_assert(offsetof(reader_call_record, width) == 0x00);
static_assert(offsetof(reader_call_record, decimals) == 0x04);
static_assert(offsetof(reader_call_record, input) == 0x08);
static_assert(offsetof(reader_call_record, length) == 0x10);
static_assert(offsetof(reader_call_record, host_14) == 0x14);
static_assert(offsetof(reader_call_record, result) == 0x18);
static_assert(offsetof(reader_call_record, host_20) == 0x20);
static_assert(offsetof(reader_call_record, result_info) == 0x24);
static_assert(offsetof(reader_call_record, host_28) == 0x28);
static_assert(offsetof(reader_call_record, flags) == 0x38);
static_assert(offsetof(reader_call_record, host_39) == 0x39);

inline constexpr std::uint8_t kCheckLimitsFlag = 0x01;

using reader_routine = status (*)(void* reader_call);

// Decodes 80 recorded bytes.
inline reader_call_record decode_reader_call(const std::array<std::uint8_t, 80>& bytes) noexcept {
  reader_call_record record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// Builds a record for one call at a time; reusable, allocates nothing. The
// result points at the builder's own value unless set_result says otherwise.
class reader_call_builder {
 public:
  reader_call_builder() noexcept { reset(); }
  reader_call_builder(const reader_call_builder& other) noexcept { *this = other; }
  reader_call_builder& operator=(const reader_call_builder& other) noexcept {
    record_ = other.record_;
    std::memcpy(value_, other.value_, sizeof value_);
    if (other.record_.result == other.value_) {
      record_.result = value_;
    }
    return *this;
  }

  // All zero, result at the builder's value, which holds 0.
  void reset() noexcept {
    std::memset(&record_, 0, sizeof record_);
    std::memset(value_, 0, sizeof value_);
    record_.result = value_;
  }

  reader_call_builder& set_width(std::int32_t width) noexcept {
    return record_.width = width, *this;
  }
  reader_call_builder& set_decimals(std::int32_t n) noexcept { return record_.decimals = n, *this; }
  reader_call_builder& set_input(const void* bytes) noexcept {
    return record_.input = bytes, *this;
  }
  reader_call_builder& set_length(std::int32_t n) noexcept { return record_.length = n, *this; }
  reader_call_builder& set_result(void* eight_bytes) noexcept {
    return record_.result = eight_bytes, *this;
  }
  reader_call_builder& set_result_info(std::int32_t n) noexcept {
    return record_.result_info = n, *this;
  }
  reader_call_builder& set_flags(std::uint8_t flags) noexcept {
    return record_.flags = flags, *this;
  }
  reader_call_builder& set_check_limits(bool on) noexcept {
    record_.flags = static_cast<std::uint8_t>(on ? record_.flags | kCheckLimitsFlag
                                                 : record_.flags & ~kCheckLimitsFlag);
    return *this;
  }
  // input and length from the text; width too.
  reader_call_builder& set_field(std::string_view text) noexcept {
    record_.input = text.data();
    record_.length = static_cast<std::int32_t>(text.size());
    record_.width = record_.length;
    return *this;
  }
  // Every byte the host keeps for itself (0x14, 0x20, 0x28..0x37, 0x39..0x4F).
  reader_call_builder& fill_host_bytes(std::uint8_t pattern) noexcept {
    std::memset(record_.host_14, pattern, sizeof record_.host_14);
    std::memset(record_.host_20, pattern, sizeof record_.host_20);
    std::memset(record_.host_28, pattern, sizeof record_.host_28);
    std::memset(record_.host_39, pattern, sizeof record_.host_39);
    return *this;
  }
  reader_call_builder& set_value_bits(std::uint64_t bits) noexcept {
    std::memcpy(value_, &bits, sizeof bits);
    return *this;
  }

  status call(reader_routine routine) noexcept { return routine(&record_); }

  std::int32_t result_info() const noexcept { return record_.result_info; }
  double value() const noexcept {
    double v;
    std::memcpy(&v, value_, sizeof v);
    return v;
  }
  std::uint64_t value_bits() const noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, value_, sizeof bits);
    return bits;
  }
  const reader_call_record& record() const noexcept { return record_; }
  reader_call_record& record() noexcept { return record_; }
  std::array<std::uint8_t, 80> bytes() const noexcept {
    std::array<std::uint8_t, 80> out;
    std::memcpy(out.data(), &record_, sizeof record_);
    return out;
  }

 private:
  reader_call_record record_;
  alignas(8) unsigned char value_[8];
};

}  // namespace hostsim
