/*
 * Rewrites chosen CSV cells through a reader and a sink while the bytes around them are copied in
 * order. pass() tries read_simple_records() between records and leaves the rest to scan(), whose
 * cells reach on_cell() and chosen_cell(). There a cell goes to replace() at once, or is held
 * until decide() settles it at its own or its record's end. All paths share written_, the point in
 * the current bytes up to which output is done or held, so begin_bytes() must come before reading
 * a piece and end_bytes() after it. Offsets that outlive a piece count from the first byte fed,
 * with base_ as the piece's beginning.
 */
#include "pipeline/csv_passthrough.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "common/ascii_text.hpp"
#include "csv/delimiter_finder.hpp"
#include "csv/header_match.hpp"
#include "input/line_count.hpp"
#include "output/diagnostic.hpp"
#include "output/messages.hpp"

namespace eurox {
namespace {

// These masks take value_bits as an IEEE 754 double: bit 63 is the sign, bits 52 to 62 the
// exponent.
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kExponentBits = std::uint64_t{0x7FF} << 52;

// Neither NaN (the missing value is one) nor infinite.
bool finite(std::uint64_t bits) noexcept {
  // An exponent of all ones means infinity or NaN. 1.0 is 0x3FF0000000000000, whose exponent bits
  // are not all set, so it counts as finite.
  return (bits & kExponentBits) != kExponentBits;
}

// Of a cell not read because its record was too long to hold, the message
// shows the first bytes: enough for every character that begins among the
// bytes shown.
constexpr std::size_t kUnreadShownBytes = kMostShownFieldBytes + 4;

// These texts do double duty: the sink gets them as the reason a cell was kept, and the totals
// count refusals under them.
constexpr std::string_view kTooLongToHold = "record too long to hold to its end";
constexpr std::string_view kOtherCount = "record with another count of cells than the header";
constexpr std::string_view kSignOfItsOwn = "amount with a sign of its own in a signed record";

}  // namespace

// Most of the work here is choosing the path the cells will take. A sign column rules out the
// simple path, since a value there may depend on a cell further right; so does a delimiter that is
// itself a quote or a line break. A header alone leaves the simple path open but makes the
// scanner's cells wait for their record's end.
csv_passthrough::csv_passthrough(field_reader& reader, field_sink& sink, const csv_columns& columns,
                                 encoding_converter& to_utf8, std::string_view source,
                                 std::uint64_t first_line)
    : reader_(reader),
      sink_(sink),
      keeps_input_(sink.keeps_input()),
      every_line_(sink.needs_every_line()),
      columns_(columns),
      to_utf8_(to_utf8),
      source_(source),
      scanner_(columns.delimiter),
      simple_apart_(columns.sign_column == column_set::kNone && columns.delimiter != '"' &&
                    columns.delimiter != '\r' && columns.delimiter != '\n'),
      by_record_(columns.header_cells != 0 || columns.sign_column != column_set::kNone),
      line_(first_line),
      record_line_(first_line) {
  sink_.begin_chunk(columns.delimiter);
  for (const std::string& value : columns_.sign_values) {
    longest_sign_value_ = std::max(longest_sign_value_, value.size());
  }
  // is_chosen() runs for cell after cell, so the first 64 columns are answered from one word.
  // Chosen columns 0 and 3 give chosen_low_ = 9; columns from 64 on are looked up in the set, as a
  // shift by 64 or more is undefined.
  for (std::size_t column = 0; column < 64; ++column) {
    if (columns_.chosen.contains(column)) {
      chosen_low_ |= std::uint64_t{1} << column;
    }
  }
}

// Counting moves forward only: `upto` must not lie before counted_, or the unsigned difference
// wraps. When the count crosses the record's start, it stops there to fix record_line_. With line_
// 1, two line feeds before record_at_ and one between it and `upto`, record_line_ becomes 3 and
// line_ ends at 4.
void csv_passthrough::count_lines(std::string_view bytes, std::size_t upto) {
  if (!record_line_known_ && record_at_ <= upto) {
    line_ += line_feeds_in(bytes.substr(counted_, record_at_ - counted_));
    counted_ = record_at_;
    record_line_ = line_;
    record_line_known_ = true;
  }
  line_ += line_feeds_in(bytes.substr(counted_, upto - counted_));
  counted_ = upto;
}

// Counts just as far as the record's start, which leaves the rest of the record to be counted
// later. The answer is kept, so a record with several messages is counted once.
std::uint64_t csv_passthrough::record_line() {
  if (!record_line_known_) {
    count_lines(scanning_, record_at_);
  }
  return record_line_;
}

// Bytes before the record, such as the last line break, go out before out_whole_ is set: they
// belong to what is kept if this record throws. The subtraction relies on written_ not being past
// `at`.
void csv_passthrough::record_begins(std::size_t at, std::string_view bytes, std::string& out,
                                    const std::string& messages) {
  // Nothing is held between records.
  record_at_ = at;
  record_line_known_ = false;
  pass_bytes(out, bytes, written_, at - written_);
  written_ = at;
  out_whole_ = out.size();
  messages_whole_ = messages.size();
  filled_ = 0;
  sign_text_.clear();
  too_long_to_hold_ = false;
  unread_cells_ = 0;
  unread_filled_ = false;
  unread_first_.clear();
  unread_first_length_ = 0;
}

void csv_passthrough::on_cell(const csv_cell& cell, std::string_view bytes, std::string& out,
                              std::string& messages) {
  // A first cell that began in earlier bytes had its record opened by scan() when it was left
  // pending. Opening it again would wipe the record's state halfway through.
  if (cell.column == 0 && !cell.began_before) {
    record_begins(cell.start, bytes, out, messages);
  }
  // Counts up to the last cell with content: "a;;" has 3 cells but filled_ stays 1.
  if (cell.content_length > 0) {
    filled_ = cell.column + 1;
  }
  // Handled before the chosen test, so a chosen cell with such a quote is not added to held_. When
  // decide() then writes out what is held, this cell's bytes are part of the uncut remainder.
  if (cell.ended_by == cell_end::unclosed_quote) {
    // From the quote on, everything passes through as it came; the record
    // ends with it.
    if (!cell.began_before) {
      count_lines(bytes, cell.start);
      cell_line_ = line_;
    }
    ++totals_.unclosed_quotes;
    totals_.unclosed_quote_line = cell_line_;
    passing_ = false;
    totals_.widest = std::max(totals_.widest, cell.column + 1);
    end_record(bytes, cell.end, cell.column + 1, out, messages);
    return;
  }
  // Copied, because the record's end, where the sign is judged, may come after this cell's content
  // is gone.
  if (cell.column == columns_.sign_column) {
    sign_text_.assign(cell.content);
  }
  if (is_chosen(cell.column)) {
    chosen_cell(cell, bytes, out, messages);
  }
  // Anything but a delimiter ends the record here. At a delimiter, a cell decided at its own end
  // is already settled, so still holding means the record is being held. The limit is tested at
  // each such cell, since one piece of input may be far longer than kMostHeld.
  if (cell.ended_by != cell_end::delimiter) {
    totals_.widest = std::max(totals_.widest, cell.column + 1);
    end_record(bytes, cell.end, cell.column + 1, out, messages);
  } else if (holding_ && base_ + cell.end - hold_start_ > kMostHeld) {
    give_up_holding(take_held(bytes, cell.end), bytes, out);
  }
}

// The order of the cases matters: a cell or record already given up has its bytes on the way out,
// so it must be reported without being replaced or held again.
void csv_passthrough::chosen_cell(const csv_cell& cell, std::string_view bytes, std::string& out,
                                  std::string& messages) {
  if (passing_) {
    // Too long to hold: its bytes went out as they came.
    passing_ = false;
    pass_too_long(cell.content, cell.content_length, cell.column, out, messages);
    return;
  }
  if (too_long_to_hold_) {
    unread(cell.content, cell.content_length, cell.column, out);
    return;
  }
  if (!by_record_ && !holding_) {
    // Most cells: decided at once, all of them in these bytes.
    const std::string_view raw = bytes.substr(cell.start, cell.end - cell.start);
    // written_ moves past the cell before its replacement is appended, so its raw bytes are not
    // copied a second time by the next pass_bytes().
    pass_bytes(out, bytes, written_, cell.start - written_);
    written_ = cell.end;
    if (raw.size() > kMostHeld) {
      pass_bytes(out, raw);
      pass_too_long(cell.content, cell.content_length, cell.column, out, messages);
      return;
    }
    replace(cell.content, cell.content_length, cell.column, raw, false, out, messages);
    return;
  }
  if (!holding_) {
    start_holding(base_ + cell.start, bytes, out);
  }
  // The text's place is stored as an offset, not a pointer, because held_text_ may move as it
  // grows and `bytes` is replaced by the next piece. text_copied tells which of the two buffers
  // the offset belongs to.
  const char* text = cell.content.data();
  const std::less_equal<const char*> not_after;  // a total order, also for another buffer
  const bool in_bytes = cell.content.empty() || (not_after(bytes.data(), text) &&
                                                 not_after(text, bytes.data() + bytes.size()));
  held_.push_back({cell.began_before ? open_start_ : base_ + cell.start, base_ + cell.end,
                   in_bytes
                       ? (cell.content.empty() ? 0 : static_cast<std::size_t>(text - bytes.data()))
                       : held_text_.size(),
                   cell.content.size(), cell.content_length, cell.column, !in_bytes});
  if (!in_bytes) {
    // A quoted cell with doubled quotes, or one that came in pieces: its
    // content is the scanner's, until the next such cell.
    held_text_.append(cell.content);
  }
  // Reached when a cell decided at its own end was held over from earlier bytes. The count of 0
  // tells decide() that no record has ended, so it skips the checks on count and sign.
  if (!by_record_) {
    decide(bytes, cell.end, 0, out, messages);
  }
}

// Everything before the hold is written first, so the output stands exactly at hold_start_. From
// here written_ must stay put until the held bytes are taken, kept or given up.
void csv_passthrough::start_holding(std::uint64_t start, std::string_view bytes, std::string& out) {
  const auto at = static_cast<std::size_t>(start - base_);
  pass_bytes(out, bytes, written_, at - written_);
  written_ = at;
  holding_ = true;
  hold_start_ = start;
}

// Starts at written_, which is the hold's start if it began in these bytes and 0 if it began
// earlier. The cells' texts move to held_text_ too, since their offsets into `bytes` mean nothing
// once the next piece comes. The limit is tested after the append, so held_bytes_ can briefly
// exceed it by up to a piece.
void csv_passthrough::keep_held(std::string_view bytes, std::string& out) {
  held_bytes_.append(bytes, written_, bytes.size() - written_);
  written_ = bytes.size();
  for (held_cell& cell : held_) {
    if (!cell.text_copied) {
      const std::size_t at = held_text_.size();
      held_text_.append(bytes, cell.text_at, cell.text_size);
      cell.text_at = at;
      cell.text_copied = true;
    }
  }
  if (held_bytes_.size() > kMostHeld) {
    give_up_holding(held_bytes_, bytes, out);
  }
}

// The caller has already moved written_ past `held`, so these bytes go out once. The cells must be
// reported before drop_held(), which clears the buffer their texts may lie in.
void csv_passthrough::give_up_holding(std::string_view held, std::string_view bytes,
                                      std::string& out) {
  pass_bytes(out, held);
  if (by_record_) {
    too_long_to_hold_ = true;
    for (const held_cell& cell : held_) {
      unread(text_of(cell, bytes), cell.length, cell.column, out);
    }
  } else {
    passing_ = true;  // the one cell held has not ended yet
  }
  drop_held();
}

void csv_passthrough::drop_held() noexcept {
  holding_ = false;
  held_bytes_.clear();
  held_.clear();
  held_text_.clear();
}

// Gives one unbroken view and marks it as written. With base_ 100, hold_start_ 120 and `upto` 50,
// it is bytes 20 to 49 of this piece, uncopied; with hold_start_ 90, the missing part is appended
// to held_bytes_ first. The view lasts until drop_held() or the end of the piece.
std::string_view csv_passthrough::take_held(std::string_view bytes, std::size_t upto) {
  std::string_view held;
  if (hold_start_ < base_) {
    // Begun in earlier bytes: all of it in held_bytes_.
    held_bytes_.append(bytes, written_, upto - written_);
    held = held_bytes_;
  } else {
    const auto at = static_cast<std::size_t>(hold_start_ - base_);
    held = bytes.substr(at, upto - at);
  }
  written_ = upto;
  return held;
}

// Each cell is told to the sink now, but the message waits for end_record(), which needs the
// number of cells. The first text is copied for it, as its buffer will be gone by then.
void csv_passthrough::unread(std::string_view text, std::size_t length, std::size_t column,
                             std::string& out) {
  sink_.kept(out, field_place{source_, record_line(), column + 1}, text, length, kTooLongToHold);
  if (++unread_cells_ == 1) {
    unread_first_.assign(text.substr(0, kUnreadShownBytes));
    unread_first_length_ = length;
  }
  unread_filled_ = unread_filled_ || length > 0;
}

std::string_view csv_passthrough::text_of(const held_cell& cell,
                                          std::string_view bytes) const noexcept {
  const std::string_view from = cell.text_copied ? std::string_view(held_text_) : bytes;
  return from.substr(cell.text_at, cell.text_size);
}

// The counts agree when some count lies between each one's cells up to its
// last filled cell and all its cells: a record falls short of the header's
// filled cells, or has filled cells beyond all of the header's.
bool csv_passthrough::short_record(std::size_t cells) const noexcept {
  // With a header of 5 cells whose last 2 are empty, header_filled is 3: a record of 3 or 4 cells
  // passes this test, one of 2 is short. A long record is judged by its filled cells, so extra
  // empty ones at its end do no harm.
  return cells < columns_.header_filled;
}

bool csv_passthrough::long_record(std::size_t filled) const noexcept {
  return columns_.header_cells != 0 && filled > columns_.header_cells;
}

// A blank sign cell, one that does not convert and one that matches no sign text all leave the
// value as it was read.
bool csv_passthrough::sign_says_negative() {
  if (columns_.sign_values.empty() || trim_blanks(sign_text_).empty()) {
    return false;
  }
  const encoding_converter::result converted = to_utf8_.convert(sign_text_);
  // Folding keeps a text's length: most cells are told apart by it alone.
  if (converted.status != hostsim::status_code::ok ||
      trim_blanks(converted.text).size() > longest_sign_value_) {
    return false;
  }
  const std::string folded = fold_name(converted.text);
  return std::find(columns_.sign_values.begin(), columns_.sign_values.end(), folded) !=
         columns_.sign_values.end();
}

std::string csv_passthrough::quoted_cell(std::string_view text) {
  const encoding_converter::result converted = to_utf8_.convert(text);
  if (converted.status != hostsim::status_code::ok) {
    return "'" + visible(text, field_bytes::raw) + "'";
  }
  return quoted_name(converted.text);
}

// message_ is one buffer reused for all record messages, so it must be complete before this call
// and is overwritten by the next.
void csv_passthrough::say_record(std::string& messages) {
  diagnostic said;
  said.kind = diagnostic_kind::record;
  said.source = source_;
  said.line = record_line();
  said.reason = message_;
  append_diagnostic(messages, said, sink_.diagnostics());
}

// Counts the refusal and gives the message; the caller still has to write the cell's bytes and
// tell the sink.
void csv_passthrough::refuse_signed(std::string_view text, std::string& messages) {
  message_.assign("not read: the amount has a sign of its own, and sign column ")
      .append(columns_.sign_name)
      .append(" holds ")
      .append(quoted_cell(trim_blanks(sign_text_)))
      .append(": ");
  const encoding_converter::result converted = to_utf8_.convert(text);
  if (converted.status == hostsim::status_code::ok) {
    append_visible(message_, converted.text, field_bytes::utf8);
  } else {
    append_visible(message_, text, field_bytes::raw);
  }
  say_record(messages);
  totals_.count_tool_refusal(kSignOfItsOwn, 1);
}

void csv_passthrough::replace(std::string_view text, std::size_t length, std::size_t column,
                              std::string_view raw, bool negative, std::string& out,
                              std::string& messages) {
  // A content longer than the text at hand was cut by the scanner, so the reader gets the true
  // length as well.
  field_outcome outcome =
      length > text.size() ? reader_.read_long(text, length) : reader_.read(text);
  // The sign column can turn 12.5 into -12.5 by flipping one bit. A value with that bit already
  // set is refused instead, as flipping it would make it positive; the early return keeps it from
  // also being counted as a read cell.
  if (negative && outcome.read() && finite(outcome.value_bits)) {
    if ((outcome.value_bits & kSignBit) != 0) {
      refuse_signed(text, messages);
      pass_bytes(out, raw);
      sink_.kept(out, field_place{source_, record_line(), column + 1}, text, length, kSignOfItsOwn);
      return;
    }
    // Flipping a zero's sign bit would make it negative zero, so it is left alone.
    if (outcome.value_bits != 0) {
      outcome.value_bits ^= kSignBit;
    }
  }
  // Mostly only a refusal's message needs the line.
  const std::uint64_t line = every_line_ || outcome.refused() ? record_line() : 0;
  sink_.field(out, messages, field_place{source_, line, column + 1}, text, raw, outcome, length);
  totals_.count(outcome, text);
}

// Writes none of the cell's bytes itself: they have gone out, or go out with later raw bytes.
void csv_passthrough::pass_too_long(std::string_view text, std::size_t length, std::size_t column,
                                    std::string& out, std::string& messages) {
  const field_outcome outcome = reader_.too_long_to_hold(length);
  sink_.passed_too_long(out, messages, field_place{source_, record_line(), column + 1}, text,
                        outcome, length);
  totals_.count(outcome, text);
}

// Settles all held cells in one go. Any path out must end in drop_held(), directly or through
// give_up_holding(), or the next record would be added to this one's hold.
void csv_passthrough::decide(std::string_view bytes, std::size_t upto, std::size_t cells,
                             std::string& out, std::string& messages) {
  const std::string_view held = take_held(bytes, upto);
  if (held.size() > kMostHeld) {
    // For a record, giving up sets too_long_to_hold_, which end_record() turns into a message
    // right after. A cell decided on its own has already ended here, so it is refused directly
    // rather than marked as passing.
    if (by_record_) {
      give_up_holding(held, bytes, out);
      return;
    }
    pass_bytes(out, held);
    for (const held_cell& cell : held_) {
      pass_too_long(text_of(cell, bytes), cell.length, cell.column, out, messages);
    }
    drop_held();
    return;
  }
  bool negative = false;
  if (by_record_ && cells > 0) {
    const bool too_short = short_record(cells);
    if (!held_.empty() && (too_short || long_record(filled_))) {
      // Kept as they stand: the bytes go out as they came. A short record is
      // counted with its empty cells, a long one without.
      pass_bytes(out, held);
      // If all chosen cells are empty, the sink is told with an empty reason, and there is no
      // message and no refusal counted.
      const bool any_filled =
          std::any_of(held_.begin(), held_.end(), [](const held_cell& c) { return c.length > 0; });
      for (const held_cell& cell : held_) {
        sink_.kept(out, field_place{source_, record_line(), cell.column + 1}, text_of(cell, bytes),
                   cell.length, any_filled ? kOtherCount : "");
      }
      if (any_filled) {
        // Both numbers follow the test that failed. Against a header of 5 filled cells, "1;2;;" is
        // reported as 4 cells to 5, while "1;2;3;4;5;6;" is reported as 6 to 5, though it has 7
        // cells.
        const std::size_t has = too_short ? cells : filled_;
        message_.assign("not read: record has ")
            .append(std::to_string(has))
            .append(has == 1 ? " cell" : " cells")
            .append(", the header ")
            .append(std::to_string(too_short ? columns_.header_filled : columns_.header_cells))
            .append(" (delimiter ")
            .append(delimiter_name(columns_.delimiter))
            .append("): ");
        for (std::size_t i = 0; i < held_.size(); ++i) {
          message_.append(i == 0 ? "" : ", ").append(quoted_cell(text_of(held_[i], bytes)));
        }
        say_record(messages);
        totals_.count_tool_refusal(kOtherCount, held_.size());
      }
      drop_held();
      return;
    }
    negative = sign_says_negative();
  }
  // Cells are held in input order, so one pass weaves replacements and raw bytes together. With
  // hold_start_ 100, 20 bytes held and cells at [100, 104) and [110, 115), it replaces 0 to 4,
  // copies 4 to 10, replaces 10 to 15 and copies the last 5.
  std::size_t written = 0;  // in `held`
  for (const held_cell& cell : held_) {
    const auto at = static_cast<std::size_t>(cell.start - hold_start_);
    pass_bytes(out, held, written, at - written);
    replace(text_of(cell, bytes), cell.length, cell.column,
            held.substr(at, static_cast<std::size_t>(cell.end - cell.start)), negative, out,
            messages);
    written = static_cast<std::size_t>(cell.end - hold_start_);
  }
  pass_bytes(out, held, written, held.size() - written);
  drop_held();
}

// Columns count from 0 inside and from 1 in messages. With 5 header cells, columns 3 and 4 chosen
// and a record of 2 cells, the message names columns "4, 5" and 2 refusals are counted. If no
// chosen column is missing, nothing is said.
void csv_passthrough::refuse_unreached(std::size_t cells, std::string& out, std::string& messages) {
  std::size_t unreached = 0;
  std::string columns;
  for (std::size_t column = cells; column < columns_.header_cells; ++column) {
    if (is_chosen(column)) {
      columns.append(unreached++ == 0 ? "" : ", ").append(std::to_string(column + 1));
      sink_.kept(out, field_place{source_, record_line(), column + 1}, {}, 0, kOtherCount);
    }
  }
  if (unreached == 0) {
    return;
  }
  message_.assign("not read: record has ")
      .append(std::to_string(cells))
      .append(cells == 1 ? " cell" : " cells")
      .append(", the header ")
      .append(std::to_string(columns_.header_filled))
      .append(" (delimiter ")
      .append(delimiter_name(columns_.delimiter))
      .append("): no cell for column ")
      .append(columns);
  say_record(messages);
  totals_.count_tool_refusal(kOtherCount, unreached);
}

void csv_passthrough::end_record(std::string_view bytes, std::size_t end, std::size_t cells,
                                 std::string& out, std::string& messages) {
  if (holding_) {
    decide(bytes, end, cells, out, messages);
  } else if (by_record_ && filled_ > 0 && short_record(cells)) {
    // It ends before every chosen cell: nothing was held, and nothing read.
    refuse_unreached(cells, out, messages);
  }
  // Tested after decide(), which may itself have just found the record too long.
  if (!too_long_to_hold_) {
    return;
  }
  too_long_to_hold_ = false;
  if (!unread_filled_) {
    return;  // nothing that could be misread
  }
  message_.assign("not read: ")
      .append(kTooLongToHold)
      .append(" (more than ")
      .append(grouped_count(kMostHeld))
      .append(" bytes from its first chosen cell on, held to learn ")
      .append(columns_.header_cells == 0                  ? "its sign"
              : columns_.sign_column == column_set::kNone ? "its count of cells"
                                                          : "its count of cells and its sign")
      .append("): '");
  const encoding_converter::result converted = to_utf8_.convert(unread_first_);
  if (converted.status == hostsim::status_code::ok) {
    append_visible(message_, converted.text, field_bytes::utf8, kMostShownFieldBytes,
                   unread_first_length_);
  } else {
    append_visible(message_, unread_first_, field_bytes::raw, kMostShownFieldBytes,
                   unread_first_length_);
  }
  message_.push_back('\'');
  // The first unread cell is shown in the message, so with 3 of them the text ends in "and 2
  // more"; the count in the totals is all 3.
  if (unread_cells_ > 1) {
    message_.append(" and ").append(grouped_count(unread_cells_ - 1)).append(" more");
  }
  say_record(messages);
  totals_.count_tool_refusal(kTooLongToHold, unread_cells_);
}

csv_passthrough::simple_records csv_passthrough::read_simple_records(std::string_view bytes,
                                                                     std::string& out,
                                                                     std::string& messages) {
  std::size_t taken = 0;  // read up to here: a record's line break
  for (;;) {
    // All of its cells, before anything of it is written.
    const simple_record record = scanner_.split_simple_record(
        bytes, taken, kMostHeld, [this](std::size_t column) { return is_chosen(column); },
        chosen_spans_);
    // No further record starts in these bytes, so what is left, if anything, counts as taken and
    // is copied by end_bytes().
    if (record.start == simple_record::kNone) {
      return {bytes.size(), kNoRecord};
    }
    if (!record.whole()) {
      return {taken, kNoRecord};
    }
    // Tested before record_begins(), so the scanner gets the record with nothing of it written or
    // counted yet.
    if (record.chosen_has_inner_quotes ||
        (!chosen_spans_.empty() && (short_record(record.cells) || long_record(record.filled))) ||
        (record.filled > 0 && short_record(record.cells))) {
      // The content of a quoted cell with quotes inside; a record not read
      // for its count of cells, or that ends before the chosen ones, and its
      // message.
      return {taken, record.end};
    }
    record_begins(record.start, bytes, out, messages);
    filled_ = record.filled;
    // Here the text leaves out the enclosing quotes while the raw span includes them, and the
    // whole span is replaced.
    for (const simple_cell& cell : chosen_spans_) {
      pass_bytes(out, bytes, written_, cell.start - written_);
      const std::string_view text = bytes.substr(cell.text_start, cell.text_end - cell.text_start);
      replace(text, text.size(), cell.column, bytes.substr(cell.start, cell.end - cell.start),
              false, out, messages);
      written_ = cell.end;
    }
    totals_.widest = std::max(totals_.widest, record.cells);
    // Stops at the record's line break, not after it; the break is copied with whatever is passed
    // next.
    taken = record.end;
  }
}

// base_ is not touched here: end_bytes() has already moved it to where this piece begins.
void csv_passthrough::begin_bytes(std::string_view bytes) noexcept {
  written_ = 0;
  counted_ = 0;
  scanning_ = bytes;
}

// Line feeds must be counted while the bytes are still at hand. This also fixes the line of a
// record that goes on into the next piece, where record_at_ would no longer apply.
void csv_passthrough::end_bytes(std::string_view bytes, std::size_t upto, std::string& out) {
  pass_bytes(out, bytes, written_, upto - written_);
  written_ = upto;
  count_lines(bytes, upto);
  base_ += upto;
}

void csv_passthrough::scan(std::string_view bytes, bool final, std::string& out,
                           std::string& messages) {
  begin_bytes(bytes);
  scanner_.scan(bytes, final, [&](const csv_cell& cell) { on_cell(cell, bytes, out, messages); });
  // A cell still open at the end of the piece has not reached on_cell(), so its line, start and,
  // for a first cell, its record are noted here. A cell open since an earlier piece was noted
  // then.
  const open_cell& open = scanner_.pending();
  if (open.open && !open.began_before) {
    count_lines(bytes, open.start);
    cell_line_ = line_;
    open_start_ = base_ + open.start;
    if (open.column == 0) {
      record_begins(open.start, bytes, out, messages);
    }
    if (is_chosen(open.column) && !holding_ && !passing_ && !too_long_to_hold_) {
      // Held until the cell ends, or, with its record, until that does.
      start_holding(open_start_, bytes, out);
    }
  }
  // Has to come before end_bytes(), which writes out everything from written_ on: keep_held()
  // moves written_ to the end, so the held bytes do not slip out unread.
  if (holding_) {
    keep_held(bytes, out);
  }
  end_bytes(bytes, bytes.size(), out);
}

// The marks are set to the current sizes first, because the strings may already hold output from
// earlier calls. record_begins() then moves them on, record by record.
void csv_passthrough::pass(std::string_view bytes, bool final, std::string& out,
                           std::string& messages) {
  out_whole_ = out.size();
  messages_whole_ = messages.size();
  try {
    // Between records, the simple ones are read apart; a record they leave
    // to the scanner goes to it alone, line break included, so that it is
    // decided there and the next records are simple ones again.
    while (simple_apart_ && scanner_.between_records() && !holding_ && !passing_ &&
           !bytes.empty()) {
      begin_bytes(bytes);
      const simple_records simple = read_simple_records(bytes, out, messages);
      end_bytes(bytes, simple.taken, out);
      bytes.remove_prefix(simple.taken);
      if (simple.record_end == kNoRecord) {
        break;
      }
      // Runs from the previous record's line break up to and including the byte at record_end:
      // taken 40 and record_end 57 give 18 bytes. With that break the scanner sees the record's
      // end and can be between records again.
      const std::size_t one = simple.record_end - simple.taken + 1;
      scan(bytes.substr(0, one), false, out, messages);
      bytes.remove_prefix(one);
    }
    // Called even with no bytes left, since the scanner must hear of the input's end to close its
    // last record.
    scan(bytes, final, out, messages);
  } catch (...) {
    // Cuts off what was appended for the record that failed. The two strings alone are wound back,
    // not totals_, the scanner or what is held.
    out.resize(out_whole_);
    messages.resize(messages_whole_);
    throw;
  }
}

void csv_passthrough::feed(std::string_view bytes, std::string& out, std::string& messages) {
  pass(bytes, false, out, messages);
}

// With no bytes the loop for simple records is skipped, so a last record without a line end is
// closed by the scanner.
void csv_passthrough::finish(std::string& out, std::string& messages) {
  pass({}, true, out, messages);
}

}  // namespace eurox
