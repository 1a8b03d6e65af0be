// Reads an input in runs of whole records (lines, or CSV records) with memory
// bounded by the longest record: the buffer holds one block plus the record
// that straddles it, and grows only when a single record does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "input/byte_source.hpp"
#include "input/record_boundary.hpp"

namespace eurox {

class record_reader {
 public:
  static constexpr std::size_t kDefaultBlock = 256 * 1024;

  // Reads from `source`; it and `boundary` must outlive the reader.
  record_reader(byte_source& source, record_boundary& boundary, std::size_t block = kDefaultBlock);

  // Puts the next run of whole records in `records`: only the input's last
  // record may lack its end. False at the end of the input. The bytes stay
  // valid until the next call. Throws what the source throws.
  bool next(std::string_view& records);

  std::uint64_t bytes_read() const noexcept { return bytes_read_; }

 private:
  // Reads once into the free space; returns the byte count, 0 at the end.
  std::size_t fill();

  byte_source& source_;
  record_boundary& boundary_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of the bytes read
  bool at_end_ = false;
  // What stopped the reading, thrown once the whole records before it are out.
  std::exception_ptr failure_;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace eurox
