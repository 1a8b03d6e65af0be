/*
 * Builds a chain of byte sources over one descriptor, settling at construction how the input
 * starts. The constructor peeks for compression, then for a byte order mark in the text behind it,
 * chooses a UTF-16 order if there is one, consumes the mark and only then puts the converter on
 * top. Afterwards bytes() hands out the topmost stage, while input_ready() asks the stage that
 * supplies raw bytes and input_bytes_for() walks the chain backwards to estimate a position in the
 * input.
 */
#include "input/text_source.hpp"

#include "common/ascii_text.hpp"
#include "common/tool_error.hpp"
#include "hostsim/encodings.hpp"
#include "input/byte_order_mark.hpp"

namespace eurox {

utf16_naming utf16_named(std::string_view encoding) noexcept {
  // Plain "UTF-16" is matched before the host lookup because it names no byte order; the mark
  // decides later, in named_order().
  if (equal_ignoring_ascii_case(encoding, "UTF-16") ||
      equal_ignoring_ascii_case(encoding, "UTF16")) {
    return utf16_naming::by_mark;
  }
  const hostsim::encoding* known = hostsim::find_encoding(encoding);
  if (known != nullptr && known->id == hostsim::encoding_id::utf_16le) {
    return utf16_naming::little_endian;
  }
  if (known != nullptr && known->id == hostsim::encoding_id::utf_16be) {
    return utf16_naming::big_endian;
  }
  return utf16_naming::none;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Empty both for no mark and for a mark of another encoding, so callers that must tell these apart
// also test the mark itself.
std::optional<utf16_order> order_of(byte_order_mark mark) noexcept {
  switch (mark) {
    case byte_order_mark::utf16le:
      return utf16_order::little_endian;
    case byte_order_mark::utf16be:
      return utf16_order::big_endian;
    default:
      return std::nullopt;
  }
}

std::string_view naming_text(utf16_naming named) noexcept {
  switch (named) {
    case utf16_naming::little_endian:
      return "UTF-16LE";
    case utf16_naming::big_endian:
      return "UTF-16BE";
    default:
      return "UTF-16";
  }
}

// The order of input whose encoding is named as UTF-16 and which opens with
// `mark`. Throws input_error for a mark of anything else.
utf16_order named_order(utf16_naming named, byte_order_mark mark, std::string_view label) {
  const std::optional<utf16_order> marked = order_of(mark);
  // A named order wins over the mark here, and the check below then compares the two. Under
  // by_mark the mark's own order is taken, so a UTF-16 mark can't contradict it.
  const utf16_order order = named == utf16_naming::little_endian ? utf16_order::little_endian
                            : named == utf16_naming::big_endian
                                ? utf16_order::big_endian
                                : marked.value_or(utf16_order::big_endian);
  // A UTF-8 mark leaves `marked` empty, and an empty optional is unequal to any order, so it is
  // refused too.
  if (mark != byte_order_mark::none && marked != order) {
    throw input_error(contradicting_mark_message(label, mark, naming_text(named)));
  }
  return order;
}

}  // namespace

text_source::text_source(int fd, utf16_naming named, std::string_view input_encoding,
                         std::string_view label, decompression_limits limits)
    : file_(fd) {
  const compression packed = look_for_compression(file_);
  if (packed != compression::none) {
    inflated_.emplace(file_, packed, label, limits);
  }
  const auto start = [this] { return inflated_ ? inflated_->ahead() : file_.ahead(); };
  // Reads on only while the bytes so far could still become a longer mark: FF FE is UTF-16LE, but
  // with 00 00 after it UTF-32LE. start() is called anew each round to see the bytes just added.
  while (may_grow_into_mark(start()) &&
         (inflated_ ? inflated_->read_ahead() : file_.read_ahead())) {
  }
  const detected_mark detected = detect_byte_order_mark(start());
  const byte_order_mark mark = detected.mark;
  bool set_aside = false;
  if (named != utf16_naming::none) {
    order_ = named_order(named, mark, label);
  } else {
    switch (mark_action_for(mark, input_encoding)) {
      case mark_action::convert:
        order_ = order_of(mark);
        break;
      case mark_action::refuse:
        throw input_error(refused_mark_message(label, mark));
      case mark_action::drop:
        set_aside = true;
        break;
      case mark_action::keep:
        break;
    }
  }
  // A UTF-16 input's mark is read as UTF-16, whichever way its order was told.
  set_aside = set_aside || (order_ && order_of(mark));
  byte_source& raw = inflated_ ? static_cast<byte_source&>(*inflated_) : file_;
  if (set_aside) {
    // The mark's bytes were read ahead: taking them waits for nothing.
    char skipped[4];
    // A read may give fewer bytes than asked for, so this repeats until exactly the mark is gone
    // and no text with it.
    for (std::size_t taken = 0; taken < detected.length;) {
      taken += raw.read(skipped, detected.length - taken);
    }
    mark_ = kUtf8Mark;
    mark_bytes_ = detected.length;
  }
  // Comes after the mark is taken, or the mark would be converted as the first character. The
  // mark's length is passed on so that error offsets still count from the start of the text.
  if (order_) {
    utf16_.emplace(raw, *order_, label, utf16_source::kDefaultBlock,
                   set_aside ? detected.length : 0);
  }
}

byte_source& text_source::bytes() noexcept {
  if (utf16_) {
    return *utf16_;
  }
  if (inflated_) {
    return *inflated_;
  }
  return file_;
}

bool text_source::input_ready() const {
  return inflated_ ? inflated_->ready() : file_.ready();
}

// Scales by the conversion ratio so far: if 200 bytes of UTF-16 gave 100 of UTF-8, 50 given stand
// for 100, and a 2-byte mark makes 102. The zero test avoids a division by zero before anything
// was handed out.
std::uint64_t text_source::input_bytes_for(std::uint64_t given) const noexcept {
  std::uint64_t read = given;
  if (utf16_ && utf16_->utf8_bytes() != 0) {
    read = static_cast<std::uint64_t>(static_cast<double>(given) *
                                      static_cast<double>(utf16_->utf16_bytes()) /
                                      static_cast<double>(utf16_->utf8_bytes()));
  }
  read += mark_bytes_;
  return inflated_ ? inflated_->compressed_bytes_for(read) : read;
}

}  // namespace eurox
