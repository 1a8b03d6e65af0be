// The CSV mode: the input is written back byte for byte, except that the
// cells of the chosen columns are replaced by the values read from them; a
// refused cell stays as it stood (see csv_rewrite_sink). What the cells'
// outcomes look like is the sink's: the CSV rewrite keeps the input's own
// bytes around them, other forms (--json) only the fields.
//
// csv_cell_scanner finds the cells (RFC 4180: quoted fields, doubled quotes,
// delimiters and line breaks inside quotes) with their raw bytes; everything
// between the replaced cells is copied as it came. The simple records that
// most files are made of (see read_simple_records) are split apart from it,
// with the same cells, at a fraction of its cost per cell.
//
// A chosen cell is replaced once all that its replacement depends on is
// known: at its own end, or, with a header or a sign column, at its record's
// end, for what only the whole record tells:
//  - with a header, a record whose count of cells differs from the header's
//    (empty cells at the end aside) is not read: its chosen cells stay as
//    they stand, quotes and all, and one message gives both counts. A record
//    whose chosen cells are all empty or absent passes through silently: it
//    has nothing that could be misread;
//  - with a sign column, a record whose cell there is one of the sign texts
//    has its values negated; a value that is negative already is not read
//    (it is kept and reported), a zero stays as it is.
// Until then the cell and what follows it are held back.
//
// A passthrough reads a run of whole records, or the whole input in pieces
// cut anywhere: records may be cut into runs at their ends and each run read
// by a passthrough of its own, given the columns and the run's first line,
// with the same output. Memory stays bounded whatever the records:
//  - a cell that is not chosen goes out as it comes, in pieces, unless a
//    chosen cell before it in its record is held back;
//  - what is held back, from the first cell held to where the input has come,
//    is at most kMostHeld bytes (a read block; a record of a chunk never
//    holds more). Past that it goes out as it came: a chosen cell decided at
//    its own end passes through and is refused as too long to hold; the
//    chosen cells of a record held to its end are kept as they stand and
//    reported, as a record too long to hold (its count of cells and its sign
//    are not waited for), and so are its chosen cells after that;
//  - a quote that the input ends inside of never closed: from it on, the
//    input passes through unread and unchanged, and the line on which the
//    quote opened is counted (chunk_totals::unclosed_quote_line) for the
//    message at the input's end; the chosen cells before it in its record
//    are read as those of a record that ends there.
//
// A replaced cell is written by the sink. A header, found before (see
// header_search), passes through unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_cell_scanner.hpp"
#include "field/chunk_totals.hpp"
#include "field/field_reader.hpp"
#include "input/csv_quotes.hpp"
#include "input/encoding_converter.hpp"
#include "output/field_sink.hpp"
#include "pipeline/chunk.hpp"

namespace eurox {

class csv_passthrough {
 public:
  // The most bytes held back, from a held cell's start on.
  static constexpr std::size_t kMostHeld = csv_cell_scanner::kMostContent;

  // `reader`, `sink`, `columns` and `to_utf8` (from the input's encoding,
  // for sign cells and messages) must outlive this object. The input begins
  // at a record's start on line `first_line`.
  csv_passthrough(field_reader& reader, field_sink& sink, const csv_columns& columns,
                  encoding_converter& to_utf8, std::string_view source, std::uint64_t first_line);

  // The next bytes of the input. Appends the output so far to `out` and the
  // messages for refused cells to `messages`. What stops it leaves in them
  // only what came before the record it stopped in.
  void feed(std::string_view bytes, std::string& out, std::string& messages);
  // The end of the input: the last record, with or without a line end.
  void finish(std::string& out, std::string& messages);

  // The cells read so far, and the most cells a record had.
  const chunk_totals& totals() const noexcept { return totals_; }

 private:
  // A chosen cell held back.
  struct held_cell {
    std::uint64_t start;  // raw bytes [start, end), as offsets in all the bytes fed
    std::uint64_t end;
    std::size_t text_at;  // its content: in the bytes scanned, or in held_text_
    std::size_t text_size;
    std::size_t length;  // of its whole content; more than text_size when cut
    std::size_t column;  // from 0
    bool text_copied;
  };

  void pass(std::string_view bytes, bool final, std::string& out, std::string& messages);
  // The simple records at the start of `bytes`, split by the scanner's fast
  // way (csv_cell_scanner::split_simple_record): each ends in the bytes,
  // within kMostHeld of its start, and has no chosen cell in quotes with
  // quotes inside; with a header, its count of cells is the header's. The
  // commonest export is only such records.
  static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);
  struct simple_records {
    std::size_t taken;       // read up to here: a record's line break, or the bytes' end
    std::size_t record_end;  // the line break of the next record when it is whole but
                             // not simple, or kNoRecord
  };
  simple_records read_simple_records(std::string_view bytes, std::string& out,
                                     std::string& messages);
  // The scanner's way: all of `bytes`, which go on from the last ones.
  void scan(std::string_view bytes, bool final, std::string& out, std::string& messages);
  // `bytes` become the bytes being read; up to `upto` of them are done.
  void begin_bytes(std::string_view bytes) noexcept;
  void end_bytes(std::string_view bytes, std::size_t upto, std::string& out);
  bool is_chosen(std::size_t column) const noexcept {
    return column < 64 ? ((chosen_low_ >> column) & 1) != 0 : columns_.chosen.contains(column);
  }
  void on_cell(const csv_cell& cell, std::string_view bytes, std::string& out,
               std::string& messages);
  void record_begins(std::size_t at, std::string_view bytes, std::string& out,
                     const std::string& messages);
  void chosen_cell(const csv_cell& cell, std::string_view bytes, std::string& out,
                   std::string& messages);
  // Holds back from `start` (in the bytes fed) on.
  void start_holding(std::uint64_t start, std::string_view bytes, std::string& out);
  // At the end of the bytes: what is held is kept for the next ones.
  void keep_held(std::string_view bytes, std::string& out);
  // Writes out what is held, up to `upto` in the bytes: replaced or as it came.
  void decide(std::string_view bytes, std::size_t upto, std::size_t cells, std::string& out,
              std::string& messages);
  // All that is held, up to `upto` in the bytes.
  std::string_view take_held(std::string_view bytes, std::size_t upto);
  // What is held (`held`, with the cells in `bytes`) goes out as it came:
  // more than kMostHeld.
  void give_up_holding(std::string_view held, std::string_view bytes, std::string& out);
  void drop_held() noexcept;
  // The record ended at `end` in the bytes with `cells` cells.
  void end_record(std::string_view bytes, std::size_t end, std::size_t cells, std::string& out,
                  std::string& messages);
  // Replaces the cell of `column` with `text` (its content) and `raw` (its bytes).
  void replace(std::string_view text, std::size_t length, std::size_t column, std::string_view raw,
               bool negative, std::string& out, std::string& messages);
  void pass_too_long(std::string_view text, std::size_t length, std::size_t column,
                     std::string& out, std::string& messages);
  void unread(std::string_view text, std::size_t length, std::size_t column, std::string& out);
  // The input's own bytes, [from, from + count) of `bytes`: written as they
  // came where the sink keeps the input.
  void pass_bytes(std::string& out, std::string_view bytes, std::size_t from,
                  std::size_t count) const {
    if (keeps_input_) {
      out.append(bytes, from, count);
    }
  }
  void pass_bytes(std::string& out, std::string_view bytes) const {
    if (keeps_input_) {
      out.append(bytes);
    }
  }
  std::string_view text_of(const held_cell& cell, std::string_view bytes) const noexcept;
  // With a header: whether the record of `cells` cells, `filled` of them up
  // to its last that is not empty, is not read.
  bool short_record(std::size_t cells) const noexcept;
  bool long_record(std::size_t filled) const noexcept;
  bool sign_says_negative();
  // The cell in quotes, in UTF-8 where it converts, invisible bytes shown.
  std::string quoted_cell(std::string_view text);
  void refuse_signed(std::string_view text, std::string& messages);
  // The message of a record (message_), to `messages`.
  void say_record(std::string& messages);
  // A record of `cells` that ends before chosen columns of the header: each
  // is refused, as a cell it does not reach (said once for the record).
  void refuse_unreached(std::size_t cells, std::string& out, std::string& messages);
  // Lines counted up to `upto` in the bytes being scanned; the current
  // record's line is fixed on the way.
  void count_lines(std::string_view bytes, std::size_t upto);
  // The line on which the current record starts, counted when first asked
  // for: only messages need it.
  std::uint64_t record_line();

  field_reader& reader_;
  field_sink& sink_;
  const bool keeps_input_;
  const bool every_line_;
  const csv_columns& columns_;
  encoding_converter& to_utf8_;
  std::string source_;
  csv_cell_scanner scanner_;
  // Simple records are read apart (read_simple_records) unless a sign
  // column needs its record's sign text.
  bool simple_apart_;
  std::uint64_t chosen_low_ = 0;           // bit c: whether column c (below 64) is chosen
  std::vector<simple_cell> chosen_spans_;  // of the simple record being read
  // Whether chosen cells wait for their record's end (a header, a sign column).
  bool by_record_;
  std::uint64_t line_;         // physical line where the bytes being scanned begin
  std::uint64_t record_line_;  // line on which the current record starts, once known
  bool record_line_known_ = true;
  std::size_t record_at_ = 0;     // where the current record starts in the bytes being scanned
  std::string_view scanning_;     // the bytes being scanned
  std::uint64_t cell_line_ = 0;   // line on which a cell going on past the bytes began
  std::uint64_t base_ = 0;        // where the bytes being scanned begin in all the bytes fed
  std::uint64_t open_start_ = 0;  // where a cell going on past the bytes began, likewise
  chunk_totals totals_;
  // In the bytes being scanned: written (or held) before this, lines counted
  // before that.
  std::size_t written_ = 0;
  std::size_t counted_ = 0;
  // Output and messages up to the start of the current record.
  std::size_t out_whole_ = 0;
  std::size_t messages_whole_ = 0;
  // What is held back: from hold_start_ (in all the bytes fed) to written_,
  // in held_bytes_ when it began in earlier bytes; the chosen cells in it.
  bool holding_ = false;
  std::uint64_t hold_start_ = 0;
  std::string held_bytes_;
  std::vector<held_cell> held_;
  std::string held_text_;
  // A chosen cell decided at its own end, whose bytes go out as they come.
  bool passing_ = false;
  // The current record: the cells up to its last that is not empty, its sign
  // cell, and, once it was too long to hold, its chosen cells not read (the
  // first one's first bytes, for the message).
  std::size_t filled_ = 0;
  std::string sign_text_;
  std::size_t longest_sign_value_ = 0;
  bool too_long_to_hold_ = false;
  std::uint64_t unread_cells_ = 0;
  bool unread_filled_ = false;
  std::string unread_first_;
  std::size_t unread_first_length_ = 0;
  std::string message_;
};

}  // namespace eurox
