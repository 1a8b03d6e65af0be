// Reads an input in runs of whole records (lines, or CSV records) in a buffer
// of one block that never grows: a record longer than the block is handed
// out in pieces, each as full as the block, so that memory stays bounded
// whatever the records are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "input/byte_source.hpp"
#include "input/record_boundary.hpp"

namespace eurox {

// One run of the input.
struct record_run {
  std::string_view bytes;
  // False for a piece of a record longer than the block: more of the record
  // follows. The run after the last piece holds the record's end (and
  // perhaps whole records after it).
  bool whole = true;
};

class record_reader {
 public:
  static constexpr std::size_t kDefaultBlock = 256 * 1024;

  // Reads from `source`; it and `boundary` must outlive the reader. Before
  // the first run is handed out, at least `start_bytes` bytes are read (all
  // of the input when it is shorter), however the source delivers them: see
  // start().
  record_reader(byte_source& source, record_boundary& boundary, std::size_t block = kDefaultBlock,
                std::size_t start_bytes = 0);

  // The next run: whole records, of which only the input's last may lack its
  // end, or a piece. After a piece, the next run is whole (and is empty when
  // the input ended with that piece), so that every record ends. False at the
  // end of the input. The bytes stay valid
  // until the next call. Throws what the source throws, once the whole
  // records read before it have been handed out.
  bool next(record_run& run);

  // After the first next(): the input's first bytes as read so far, at least
  // `start_bytes` of them unless the input is shorter, whatever the first run
  // holds. Valid until the second next().
  std::string_view start() const noexcept;

  std::uint64_t bytes_read() const noexcept { return bytes_read_; }

  // After a whole run: hands the run over with the buffer that holds it, so
  // that no byte of it is copied. `other` becomes that buffer (the run where
  // next() put it), and the reader goes on in the buffer `other` held, grown
  // to a block when smaller, with the unfinished record after the run
  // carried over. Throws std::bad_alloc, and then changes nothing, when the
  // room cannot be had.
  void trade_buffer(std::vector<char>& other);

 private:
  // Reads once into the free space; returns the byte count, 0 at the end.
  std::size_t fill();
  // The source failed: hands out the whole records before the failure, if
  // any, keeping the failure for the next call; else rethrows it.
  bool whole_records_before_failure(record_run& run);

  byte_source& source_;
  record_boundary& boundary_;
  std::vector<char> buffer_;
  std::size_t start_bytes_;
  std::size_t start_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // end of the bytes read
  bool at_end_ = false;
  bool started_ = false;
  bool in_pieces_ = false;  // the last run handed out was a piece
  // What stopped the reading, thrown once the whole records before it are out.
  std::exception_ptr failure_;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace eurox
