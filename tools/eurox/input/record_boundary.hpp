// Where a run of whole records ends: lines for the line mode, CSV records
// (whose quoted cells may hold line breaks) for the CSV mode. The reader asks
// after every read, so a boundary keeps what it learnt about the bytes it has
// already seen and looks only at the new ones.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace eurox {

class record_boundary {
 public:
  virtual ~record_boundary() = default;
  // `bytes` begin at a record's start and extend the bytes of the last call.
  // Returns the length of the longest prefix of whole records; 0 while no
  // record has ended.
  virtual std::size_t whole_records(std::string_view bytes) = 0;
  // The first `length` bytes (a prefix of whole records) are gone: what
  // followed them now begins at 0.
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

// A CSV record ends at a CR or LF outside quotes. The quotes are followed as
// the CSV reader follows them: a quote opens a quoted cell only as the cell's
// first byte; inside, a quote followed by the delimiter or a line break
// closes it, a quote followed by anything else (a second quote, say) does
// not. Only the quotes are visited, found with memchr; the line breaks are
// looked for only at the end, in the stretches outside quotes.
class csv_record_boundary final : public record_boundary {
 public:
  explicit csv_record_boundary(char delimiter) : delimiter_(delimiter) {}
  std::size_t whole_records(std::string_view bytes) override;
  char delimiter() const noexcept { return delimiter_; }
  void drop(std::size_t length) override;

 private:
  enum class state { outside, quoted, after_quote };

  bool ends_quoted_cell(char c) const noexcept { return c == delimiter_ || c == '\r' || c == '\n'; }

  char delimiter_;
  state state_ = state::outside;
  std::size_t scanned_ = 0;       // the next byte to look at
  std::size_t outside_from_ = 0;  // where the open stretch outside quotes began
  std::vector<std::pair<std::size_t, std::size_t>> outside_;  // closed stretches [from, to)
};

}  // namespace eurox
