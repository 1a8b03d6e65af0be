#include "input/compressed_source.hpp"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "common/platform_io.hpp"
#include "common/tool_error.hpp"

namespace eurox {

// One compressed stream's decoder: gzip members or zstd frames one after
// the other.
class stream_decoder {
 public:
  struct step {
    std::size_t consumed = 0;
    std::size_t written = 0;
    std::string error;  // not empty: the data cannot be decompressed, and why
    // The fault lies at the first byte of the member or frame being decoded,
    // not where the bytes consumed end.
    bool at_unit_start = false;
    // The data may be sound, but asks for more than is allowed: `error`
    // says what, after the member's or frame's offset.
    bool refused = false;
  };

  virtual ~stream_decoder() = default;
  // Decompresses what it can of `in` into `out`. Called with no input, it
  // writes what it holds back, if anything.
  virtual step decode(const char* in, std::size_t in_size, char* out, std::size_t out_size) = 0;
  // Whether the bytes decoded so far end a member or frame.
  virtual bool between_streams() const noexcept = 0;
  // What a member or frame is called.
  virtual std::string_view unit() const noexcept = 0;
};

namespace {

class gzip_decoder final : public stream_decoder {
 public:
  gzip_decoder() {
    // 16 + the largest window: gzip's wrapper, and no other.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~gzip_decoder() override { inflateEnd(&stream_); }
  gzip_decoder(const gzip_decoder&) = delete;
  gzip_decoder& operator=(const gzip_decoder&) = delete;

  step decode(const char* in, std::size_t in_size, char* out, std::size_t out_size) override {
    if (ended_) {
      if (in_size == 0) {
        return {};
      }
      // More bytes after a member: the next member.
      inflateReset(&stream_);
      ended_ = false;
      magic_seen_ = 0;
    }
    // Bytes that begin no member are told at their first byte: inflate
    // takes both magic bytes before it looks at them.
    for (std::size_t i = 0; magic_seen_ + i < kMagic.size() && i < in_size; ++i) {
      if (in[i] != kMagic[magic_seen_ + i]) {
        return {0, 0, "bytes after the last member that begin no other", true};
      }
    }
    const auto in_given = static_cast<uInt>(std::min<std::size_t>(in_size, kMostAtOnce));
    const auto out_given = static_cast<uInt>(std::min<std::size_t>(out_size, kMostAtOnce));
    stream_.next_in = reinterpret_cast<const Bytef*>(in);
    stream_.avail_in = in_given;
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = out_given;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    step done{in_given - stream_.avail_in, out_given - stream_.avail_out, {}};
    magic_seen_ = std::min(kMagic.size(), magic_seen_ + done.consumed);
    switch (status) {
      case Z_STREAM_END:
        ended_ = true;
        break;
      case Z_OK:
      case Z_BUF_ERROR:  // no progress possible without more input or room
        break;
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
        done.error = stream_.msg != nullptr ? stream_.msg : "damaged data";
        break;
    }
    return done;
  }

  bool between_streams() const noexcept override { return ended_; }
  std::string_view unit() const noexcept override { return "member"; }

 private:
  static constexpr std::size_t kMostAtOnce = 1u << 30;
  static constexpr std::string_view kMagic = "\x1F\x8B";

  z_stream stream_{};
  bool ended_ = false;
  std::size_t magic_seen_ = 0;  // of the member being decoded
};

class zstd_decoder final : public stream_decoder {
 public:
  explicit zstd_decoder(int window_log) : stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr) {
      throw std::bad_alloc();
    }
    const ZSTD_bounds bounds = ZSTD_dParam_getBounds(ZSTD_d_windowLogMax);
    window_log_ = std::clamp(window_log, bounds.lowerBound, bounds.upperBound);
    ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, window_log_);
  }
  ~zstd_decoder() override { ZSTD_freeDStream(stream_); }
  zstd_decoder(const zstd_decoder&) = delete;
  zstd_decoder& operator=(const zstd_decoder&) = delete;

  step decode(const char* in, std::size_t in_size, char* out, std::size_t out_size) override {
    // Given no more than the decoder asks for next (a block, with the next
    // block's header), it takes one block a call, so that a failure is
    // known to lie in the bytes of the last call, and its offset is theirs.
    ZSTD_inBuffer input{in, std::min(in_size, wanted_), 0};
    ZSTD_outBuffer output{out, out_size, 0};
    const std::size_t hint = ZSTD_decompressStream(stream_, &output, &input);
    step done{input.pos, output.pos, {}};
    if (ZSTD_isError(hint)) {
      const ZSTD_ErrorCode code = ZSTD_getErrorCode(hint);
      if (code == ZSTD_error_memory_allocation) {
        throw std::bad_alloc();  // the frame's window, mostly
      }
      // Bytes that begin no frame, or a frame header that cannot be used,
      // are told where the frame begins, however many of them the decoder
      // took first.
      done.at_unit_start = in_frame_header(code);
      if (code == ZSTD_error_frameParameter_windowTooLarge) {
        done.refused = true;
        done.error = window_refusal({in, input.size});
      } else {
        done.error = ZSTD_getErrorName(hint);
      }
      return done;
    }
    if (done.consumed == 0 && done.written == 0) {
      // Asked again with nothing to do, the decoder answers how much input
      // it wants next, as if a frame began.
      return done;
    }
    header_.append(in, std::min(done.consumed, kMostHeader - header_.size()));
    frame_bytes_ += done.written;
    // 0: a frame is decoded and all of it written.
    ended_ = hint == 0;
    wanted_ = ended_ ? kFrameStart : hint;
    if (ended_) {
      done.error = size_against_header();
      header_.clear();
      frame_bytes_ = 0;
    }
    return done;
  }

  bool between_streams() const noexcept override { return ended_; }
  std::string_view unit() const noexcept override { return "frame"; }

 private:
  // A frame's magic number and the byte that says how long its header is.
  static constexpr std::size_t kFrameStart = 5;
  // The longest frame header.
  static constexpr std::size_t kMostHeader = 18;

  static bool in_frame_header(ZSTD_ErrorCode code) noexcept {
    return code == ZSTD_error_prefix_unknown || code == ZSTD_error_frameParameter_unsupported ||
           code == ZSTD_error_frameParameter_windowTooLarge || code == ZSTD_error_dictionary_wrong;
  }

  // Whether the frame just ended holds as many bytes as its header says,
  // when it says: the decoder checks that only where a frame's last block
  // holds something. Empty when it does.
  std::string size_against_header() const {
    const unsigned long long said = ZSTD_getFrameContentSize(header_.data(), header_.size());
    if (said == ZSTD_CONTENTSIZE_UNKNOWN || said == ZSTD_CONTENTSIZE_ERROR ||
        said == frame_bytes_) {
      return {};
    }
    return "the frame holds " + std::to_string(frame_bytes_) + " bytes, its header says " +
           std::to_string(said);
  }

  // The window a frame header asks for: its window descriptor's, or for a
  // single segment its size. 0 when the header is not all there.
  static std::uint64_t window_of(std::string_view header) noexcept {
    if (header.size() <= 5) {
      return 0;
    }
    const auto descriptor = static_cast<unsigned char>(header[4]);
    if ((descriptor & 0x20) != 0) {
      const unsigned long long size = ZSTD_getFrameContentSize(header.data(), header.size());
      return size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR ? 0 : size;
    }
    const auto window = static_cast<unsigned char>(header[5]);
    const std::uint64_t base = std::uint64_t{1} << (10 + (window >> 3));
    return base + base / 8 * (window & 7);
  }

  // What a frame that needs a larger window than allowed is told, after
  // its offset; `given` the bytes of the call that found it.
  std::string window_refusal(std::string_view given) const {
    std::string header = header_;
    header.append(given.substr(0, kMostHeader - header.size()));
    const std::string allowed = window_size_text(std::uint64_t{1} << window_log_);
    const std::uint64_t needed = window_of(header);
    if (needed == 0) {
      return "needs a larger window than the " + allowed +
             " allowed (--max-zstd-window allows a larger one)";
    }
    int log = kLeastZstdWindowLog;
    while (log < 63 && (std::uint64_t{1} << log) < needed) {
      ++log;
    }
    const ZSTD_bounds bounds = ZSTD_dParam_getBounds(ZSTD_d_windowLogMax);
    return "needs a window of " + window_size_text(needed) + ", more than the " + allowed +
           " allowed" +
           (log <= bounds.upperBound
                ? " (--max-zstd-window " + zstd_window_option_text(log) + " reads it)"
                : ", and more than zstd decompresses with");
  }

  ZSTD_DStream* stream_;
  int window_log_ = kDefaultZstdWindowLog;
  bool ended_ = false;
  std::size_t wanted_ = kFrameStart;
  std::string header_;             // the first bytes of the frame being decoded
  std::uint64_t frame_bytes_ = 0;  // what it gave so far
};

std::unique_ptr<stream_decoder> decoder_for(compression kind, decompression_limits limits) {
  if (kind == compression::gzip) {
    return std::make_unique<gzip_decoder>();
  }
  return std::make_unique<zstd_decoder>(limits.zstd_window_log);
}

// Thrown on the thread when the reading side has gone.
struct stopped {};

}  // namespace

std::thread decompressing_source::start_own_thread(std::function<void()> body) {
  return std::thread(std::move(body));
}

decompressing_source::decompressing_source(fd_source& from, compression kind,
                                           std::string_view label, decompression_limits limits)
    : decompressing_source(from, kind, label, limits, sizes{}) {}

decompressing_source::decompressing_source(fd_source& from, compression kind,
                                           std::string_view label, decompression_limits limits,
                                           sizes given, thread_start start)
    : from_(from),
      kind_(kind),
      label_(label),
      sizes_{std::max<std::size_t>(given.compressed_read, 1), std::max<std::size_t>(given.block, 1),
             std::max<std::size_t>(given.blocks, 1)},
      decoder_(decoder_for(kind, limits)),
      pool_(sizes_.blocks),
      in_(sizes_.compressed_read) {
  for (block& b : pool_) {
    b.bytes.resize(sizes_.block);
    free_.push_back(&b);
  }
  start_thread(start);
}

// The thread, and what ends its wait for input; without them the reading
// side decompresses, as the tool's workers read on fewer threads when no more
// can be started.
void decompressing_source::start_thread(thread_start how) {
  try {
    waiter_ = std::make_unique<input_waiter>();
    threaded_ = true;
    thread_ = how([this] { decompress(); });
    return;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  threaded_ = false;
  waiter_.reset();
  // Nothing is decompressed ahead: one block does.
  pool_.resize(1);
  free_.assign(1, &pool_.front());
}

decompressing_source::~decompressing_source() {
  if (!threaded_) {
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  free_cv_.notify_all();
  waiter_->stop();
  thread_.join();
}

// ---- Either side ----

// Decompresses into `out` until it is full or the input ends; false at the
// end. The decoder is handed blocks of room and pieces of input of the same
// sizes, at the same offsets, however the input arrives (a file, a pipe read
// in short reads): so what it gives, and where it finds a fault, depend on
// the stream alone.
bool decompressing_source::fill(block& out) {
  const std::string_view name = compression_name(kind_);
  while (out.size < out.bytes.size()) {
    if (decoder_->between_streams()) {
      unit_start_ = consumed_;
    }
    const stream_decoder::step done =
        decoder_->decode(in_.data() + in_from_, in_end_ - in_from_, out.bytes.data() + out.size,
                         out.bytes.size() - out.size);
    in_from_ += done.consumed;
    consumed_ += done.consumed;
    out.size += done.written;
    produced_ += done.written;
    if (done.refused) {
      fail("the " + std::string(name) + " " + std::string(decoder_->unit()) +
           " at compressed byte offset " + std::to_string(unit_start_) + " " + done.error);
    }
    if (!done.error.empty()) {
      fail("corrupt " + std::string(name) + " data at compressed byte offset " +
           std::to_string(done.at_unit_start ? unit_start_ : consumed_) + " (" + done.error + ")");
    }
    if (done.consumed > 0 || done.written > 0) {
      continue;
    }
    // The decoder wants more input.
    if (in_from_ < in_end_) {
      fail("the " + std::string(name) +
           " data cannot be decompressed from compressed byte offset " + std::to_string(consumed_));
    }
    if (!refill()) {
      if (!decoder_->between_streams()) {
        fail("truncated " + std::string(name) +
             " data: the stream ends at compressed byte offset " + std::to_string(consumed_) +
             ", inside a " + std::string(decoder_->unit()));
      }
      return false;
    }
  }
  return true;
}

// Reads compressed bytes until the buffer is full or the input ends; false
// when none were left. On the thread, waits for input or for the reading
// side to go.
bool decompressing_source::refill() {
  in_from_ = 0;
  in_end_ = 0;
  while (in_end_ < in_.size() && !input_ended_) {
    if (threaded_) {
      wait_for_input();
    }
    const std::size_t got = from_.read(in_.data() + in_end_, in_.size() - in_end_);
    in_end_ += got;
    input_ended_ = got == 0;
  }
  return in_end_ > 0;
}

void decompressing_source::fail(std::string what) {
  throw input_error(label_ + ": " + what + "; the input is not read from this record on");
}

// ---- The thread ----

void decompressing_source::decompress() {
  std::exception_ptr failure;
  try {
    decompress_all();
  } catch (const stopped&) {
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    failure_ = failure;
  }
  filled_cv_.notify_one();
}

void decompressing_source::decompress_all() {
  block* out = take_free();
  try {
    while (fill(*out)) {
      hand_over(out);
      out = take_free();
    }
    hand_over(out);
  } catch (const stopped&) {
    throw;
  } catch (...) {
    // What was decompressed before the failure goes out first.
    if (out != nullptr) {
      hand_over(out);
    }
    throw;
  }
}

decompressing_source::block* decompressing_source::take_free() {
  std::unique_lock<std::mutex> lock(mutex_);
  free_cv_.wait(lock, [this] { return stopping_ || !free_.empty(); });
  if (stopping_) {
    throw stopped{};
  }
  block* b = free_.back();
  free_.pop_back();
  b->size = 0;
  return b;
}

// Hands `filled` to the reading side (an empty block goes back unseen).
void decompressing_source::hand_over(block*& filled) {
  block* b = std::exchange(filled, nullptr);
  b->compressed_end = consumed_;
  b->decompressed_end = produced_;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (b->size == 0) {
      free_.push_back(b);
      return;
    }
    filled_.push_back(b);
  }
  filled_cv_.notify_one();
}

void decompressing_source::wait_for_input() {
  if (!from_.ahead().empty()) {
    return;
  }
  if (!waiter_->wait(from_.fd())) {
    throw stopped{};
  }
}

// ---- The reading side ----

decompressing_source::block* decompressing_source::take_filled() {
  if (!threaded_) {
    return decompress_here();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  filled_cv_.wait(lock, [this] { return finished_ || !filled_.empty(); });
  if (filled_.empty()) {
    if (failure_) {
      std::rethrow_exception(failure_);
    }
    return nullptr;
  }
  block* b = filled_.front();
  filled_.pop_front();
  compressed_taken_ = b->compressed_end;
  decompressed_taken_ = b->decompressed_end;
  return b;
}

// Without a thread: the next block, decompressed now, as the thread would
// have (a failure is thrown once the bytes before it are out).
decompressing_source::block* decompressing_source::decompress_here() {
  for (;;) {
    if (finished_) {
      if (failure_) {
        std::rethrow_exception(failure_);
      }
      return nullptr;
    }
    block* b = free_.back();
    free_.pop_back();
    b->size = 0;
    try {
      finished_ = !fill(*b);
    } catch (...) {
      finished_ = true;
      failure_ = std::current_exception();
    }
    if (b->size == 0) {
      free_.push_back(b);
      continue;
    }
    compressed_taken_ = consumed_;
    decompressed_taken_ = produced_;
    return b;
  }
}

void decompressing_source::release(block* done) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(done);
  }
  free_cv_.notify_one();
}

std::size_t decompressing_source::read(char* into, std::size_t capacity) {
  if (!ahead_.empty()) {
    return ahead_.take(into, capacity);
  }
  while (current_ == nullptr || current_from_ == current_->size) {
    if (current_ != nullptr) {
      release(std::exchange(current_, nullptr));
    }
    current_ = take_filled();
    current_from_ = 0;
    if (current_ == nullptr) {
      return 0;
    }
  }
  const std::size_t n = std::min(capacity, current_->size - current_from_);
  std::memcpy(into, current_->bytes.data() + current_from_, n);
  current_from_ += n;
  return n;
}

bool decompressing_source::read_ahead() {
  block* b = nullptr;
  try {
    b = take_filled();
  } catch (...) {
    return false;  // thrown again by read()
  }
  if (b == nullptr) {
    return false;
  }
  ahead_.append(b->bytes.data(), b->size);
  release(b);
  return true;
}

bool decompressing_source::ready() const {
  if (!ahead_.empty() || (current_ != nullptr && current_from_ < current_->size)) {
    return true;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (finished_ || !filled_.empty()) {
      return true;
    }
  }
  // The thread is decompressing, or waiting for input that may be slow.
  return input_ready(from_.fd());
}

std::uint64_t decompressing_source::compressed_bytes_for(
    std::uint64_t decompressed) const noexcept {
  if (decompressed_taken_ == 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(static_cast<double>(decompressed) *
                                    static_cast<double>(compressed_taken_) /
                                    static_cast<double>(decompressed_taken_));
}

}  // namespace eurox
