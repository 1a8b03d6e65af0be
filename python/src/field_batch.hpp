// Reads many fields at once, as the tool's workers read lines: the caller's
// thread hands the texts over in blocks, and reading threads, each with a
// field_reader of its own on a host it borrows (see host_pool), read them
// while the next blocks are handed over; every value lands where its field
// stands. The blocks are few and used again, so that no text is copied into
// memory as large as the input.
//
// The caller's thread holds the interpreter's lock while it fills a block
// (a str's text is found under it) and lets go of it while it reads or waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "field/field_outcome.hpp"
#include "field/field_reader.hpp"
#include "host_pool.hpp"

namespace morvanel_python {

// One field's text, or no text at all (None, NaN), which is a missing value
// without being read.
struct field_text {
  const char* data = nullptr;
  std::size_t size = 0;
  bool absent = false;

  std::string_view view() const noexcept { return {data, size}; }
};

// The texts of fields [first, first + texts.size()), and room for texts
// that had to be converted to be had.
struct text_block {
  std::size_t first = 0;
  std::vector<field_text> texts;
  std::string converted;
};

// Fills `block` with `count` texts from `first` on, on the caller's thread
// with the interpreter's lock held; throws what makes a text unreadable.
using block_filler = std::function<void(std::size_t first, std::size_t count, text_block& block)>;

// The interpreter's lock, let go of and taken back on the caller's thread.
struct interpreter_lock {
  std::function<void()> release;
  std::function<void()> acquire;
};

// A refused field: where it stands, its status when the module or the host
// gave one, and its reason, as `eurox read --json` names them.
struct refusal {
  std::size_t position = 0;
  std::optional<std::uint32_t> status;
  std::string reason;
};

// The refusal of an outcome that refused.
refusal refusal_of(std::size_t position, const eurox::field_outcome& outcome);

// The value of an outcome: its double, or NaN for a missing value and a
// refusal.
double value_of(const eurox::field_outcome& outcome) noexcept;

enum class refusals_wanted { none, first, all };

struct batch_settings {
  eurox::field_settings field;  // its module facts filled in from the pool
  std::string input_encoding;   // the encodings' names as the host spells them
  std::string host_encoding;
  unsigned jobs = 1;  // reading threads
};

struct batch_result {
  std::vector<refusal> refusals;  // in input order; the first alone when asked so
  std::string why_no_own_hosts;   // said once per pool: the threads shared a host
};

// Fields read per thread at least: below that a thread costs more than it saves.
inline constexpr std::size_t kFieldsPerThread = 32 * 1024;
// Fields handed over at a time.
inline constexpr std::size_t kBlockFields = 8 * 1024;

// Reads `count` fields, handed over by `fill`, into `values` (as many).
// Called with the interpreter's lock held, and returns with it. Throws what
// `fill` or a reading thread threw (std::bad_alloc), once every thread has
// stopped.
batch_result read_fields(std::size_t count, const block_filler& fill, double* values,
                         const batch_settings& settings, host_pool& pool, refusals_wanted wanted,
                         const interpreter_lock& lock);

}  // namespace morvanel_python
