// Where a run of whole records ends: lines for the line mode, CSV records
// (whose quoted cells may hold line breaks) for the CSV mode. The reader asks
// after every read, so a boundary keeps what it learnt about the bytes it has
// already seen and looks only at the new ones.
#pragma once

#include <cstddef>
#include <string_view>

#include "input/csv_quotes.hpp"

namespace eurox {

class record_boundary {
 public:
  virtual ~record_boundary() = default;
  // `bytes` begin at a record's start and extend the bytes of the last call.
  // Returns the length of the longest prefix of whole records; 0 while no
  // record has ended.
  virtual std::size_t whole_records(std::string_view bytes) = 0;
  // The first `length` bytes are gone: what followed them now begins at 0.
  // They are a prefix of whole records, or all the bytes seen so far (a
  // piece of a record longer than the reader holds).
  virtual void drop(std::size_t length) = 0;
  // The input cannot be read past `bytes`: the longest prefix of whole
  // records among them, which are still written out.
  virtual std::size_t whole_records_before_failure(std::string_view bytes) {
    return whole_records(bytes);
  }
};

// A record is a line ended by LF.
class line_boundary final : public record_boundary {
 public:
  std::size_t whole_records(std::string_view bytes) override;
  void drop(std::size_t length) override;

 private:
  std::size_t searched_ = 0;  // bytes known to hold no LF
};

// A CSV record ends at a CR or LF outside quotes, the quotes followed by the
// CSV mode's one quote machine (csv_quotes.hpp). Only the quotes are visited,
// found with memchr; a stretch outside quotes is searched for a line break
// from its end, once.
class csv_record_boundary final : public record_boundary {
 public:
  explicit csv_record_boundary(char delimiter) : delimiter_(delimiter), quotes_(delimiter) {}
  std::size_t whole_records(std::string_view bytes) override;
  char delimiter() const noexcept { return delimiter_; }
  void drop(std::size_t length) override;

 private:
  char delimiter_;
  csv_quote_machine quotes_;
  std::size_t scanned_ = 0;   // the next byte to look at
  std::size_t last_end_ = 0;  // one past the last line break outside quotes, or 0
};

}  // namespace eurox
