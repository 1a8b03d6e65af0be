// Reads many fields at once, as the tool's workers read lines: the fields
// are cut into one stretch per thread, each thread reads its stretch with a
// field_reader of its own on a host it borrows (see host_pool), and every
// value lands where its field stands. The caller lets go of the
// interpreter's lock first: nothing here touches a Python object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
  unsigned jobs = 1;
};

struct batch_result {
  std::vector<refusal> refusals;  // in input order; the first alone when asked so
  std::string why_no_own_hosts;   // said once per pool: the threads shared a host
};

// Fields read per thread at least: below that a thread costs more than it saves.
inline constexpr std::size_t kFieldsPerThread = 32 * 1024;

// Reads every field of `texts` into `values` (as many). Throws what a thread
// threw (std::bad_alloc), after every thread has stopped.
batch_result read_fields(std::span<const field_text> texts, double* values,
                         const batch_settings& settings, host_pool& pool, refusals_wanted wanted);

}  // namespace morvanel_python
