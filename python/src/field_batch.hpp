// Reads many fields at once, as the tool's workers read lines: the fields
// are cut into one stretch per thread, each thread (the caller's among them)
// reads its stretch with a field_reader of its own on a host it borrows (see
// host_pool), and every value lands where its field stands. The threads find
// each field's text themselves, without the interpreter's lock; a field
// whose text only the lock gives (see text_source) is read after them, on
// the caller's thread with the lock.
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

// Where the fields' texts come from.
class text_source {
 public:
  virtual ~text_source() = default;
  virtual std::size_t size() const noexcept = 0;
  // On any thread, without the interpreter's lock: the text of field `i`
  // (it may lie in `scratch` until the next call), or false when only the
  // lock can give it.
  virtual bool text(std::size_t i, std::string& scratch, field_text& out) const noexcept = 0;
  // With the lock: the text of field `i`, which text() left. Throws for a
  // cell that is no text.
  virtual field_text text_with_lock(std::size_t i, std::string& scratch) = 0;
};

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
  unsigned jobs = 1;  // reading threads, the caller's among them
};

struct batch_result {
  std::vector<refusal> refusals;  // in input order; the first alone when asked so
  std::string why_no_own_hosts;   // said once per pool: the threads shared a host
};

// Fields read per thread at least: below that a thread costs more than it saves.
inline constexpr std::size_t kFieldsPerThread = 32 * 1024;

// Reads every field of `texts` into `values` (as many). Called with the
// interpreter's lock held, and returns with it. Throws what a thread threw
// (std::bad_alloc) once every thread has stopped, and what text_with_lock
// threw.
batch_result read_fields(text_source& texts, double* values, const batch_settings& settings,
                         host_pool& pool, refusals_wanted wanted, const interpreter_lock& lock);

}  // namespace morvanel_python
