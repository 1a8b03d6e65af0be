// Standard output through one large buffer: callers append text to
// buffer() and call written() after each piece; the bytes go out in 64 KiB
// writes or more, never a line at a time, unless the output is a terminal.
//
// The bytes go out as they are, or, for the CSV mode's output of UTF-16
// input, as UTF-16: the callers write UTF-8 and the sink converts it on the
// way out, a piece of the buffer at a time into room of its own, so that the
// conversion is the last stage and nothing before it knows of UTF-16. Every
// write goes through write_all (common/fd_write).
//
// Behind a pipeline that reads on many threads, the writes (and the
// conversion) go on a thread of their own, write_behind(): a full buffer is
// handed to it whole, with no copy, and the caller fills another meanwhile,
// so the one thread that feeds the readers does not wait for the output
// too. flush() still returns only once every byte is out, so that
// messages on standard error keep their place after the output before them.
//
// Output into a regular file ends with a whole record, however a write
// fails (a full disk, a limit on the file's size): the callers say where
// the buffer's records end, and a write that fails cuts the file back to
// the end of the last record written whole, never below the size the file
// had before the run (output appended with >> starts there).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/utf16_codec.hpp"

namespace eurox {

class output_sink {
 public:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  explicit output_sink(int fd);
  ~output_sink();
  output_sink(const output_sink&) = delete;
  output_sink& operator=(const output_sink&) = delete;

  // From here on, writes go out on a thread of their own, started with the
  // first full buffer (an output smaller than one needs none); not on a
  // terminal, and not when no thread can be started (then they stay on this
  // one: the output is the same).
  void write_behind() noexcept { behind_ = !interactive_ && !writer_.joinable(); }
  // The thread write_behind() asked for starts now, when a large output is
  // coming: before the readers start, whose set-up would slow its start.
  void start_writing_behind() noexcept;

  std::string& buffer() noexcept { return buffer_; }
  // The buffer ends with a whole record (not with a part of a record too
  // long for a chunk, nor with a byte order mark alone).
  void end_record() noexcept { record_end_ = buffer_.size(); }
  // Writes out the buffer when it is full enough, or at once on a terminal.
  void written();
  // Writes out the buffer, converted when it is to be UTF-16, and returns
  // when all is written. Allocates nothing, so that what was read can still
  // go out when memory has run out.
  void flush() noexcept;
  // From here on the buffer holds UTF-8 to be written as UTF-16 in `order`;
  // nullopt: bytes written as they are (the start). Writes out what the
  // buffer holds first. UTF-8 that is not valid is not written: the sink
  // fails with EILSEQ.
  void write_as(std::optional<utf16_order> order);
  // False once a write has failed; the error number is kept.
  bool ok() const noexcept { return error_.load(std::memory_order_relaxed) == 0; }
  int error() const noexcept { return error_.load(std::memory_order_relaxed); }
  // Whether the failed write's file was cut back to its last whole record;
  // after flush().
  bool cut_back() const noexcept { return cut_back_.load(std::memory_order_relaxed); }

 private:
  // Writes `bytes`, whose records end at `record_end`, out, converted when
  // it is to be UTF-16, on whichever thread writes, and empties it.
  void write_out(std::string& bytes, std::size_t record_end) noexcept;
  // Writes a part of a buffer that ends with a record's end, or not; on a
  // failure, cuts the file back.
  void write_part(std::string_view part, bool ends_record) noexcept;
  // Writes the character whose first bytes ended the last buffer, once
  // `rest` has given the bytes it lacked.
  void finish_cut_character(std::string_view& rest) noexcept;
  // Hands the buffer to the writing thread, once it has room for it.
  void hand_over() noexcept;
  void write_handed() noexcept;

  int fd_;
  bool interactive_;
  std::atomic<int> error_{0};
  std::string buffer_;
  std::size_t record_end_ = 0;  // in buffer_: the end of its last whole record
  // Of a regular file: its size before the run, and the offset at which the
  // last whole record written ends. Only the writing thread touches them.
  bool regular_ = false;
  unsigned long long size_before_ = 0;
  unsigned long long whole_end_ = 0;
  bool at_record_end_ = true;  // what is written so far ends with a whole record
  std::atomic<bool> cut_back_{false};
  std::optional<utf16_order> utf16_;  // changed only while nothing is handed over
  // A piece of the buffer in UTF-16; its room is had before it is needed.
  std::string converted_;
  // The first bytes of a character that the last buffer written ended in,
  // for whichever thread writes next.
  std::array<char, 4> cut_{};
  std::size_t cut_length_ = 0;
  // The writing thread and the buffers handed to it, oldest first from
  // first_handed_: up to 16 (4 MiB of CSV output), so that the feeding
  // thread goes on while the writer waits for a core on a busy machine.
  static constexpr std::size_t kMostHanded = 16;
  bool behind_ = false;  // the writer starts with the first full buffer
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable handed_over_;
  std::condition_variable handed_written_;
  std::string handed_[kMostHanded];
  std::size_t handed_record_end_[kMostHanded] = {};
  std::size_t first_handed_ = 0;
  std::size_t handed_count_ = 0;
  bool stopping_ = false;
};

}  // namespace eurox
