// The records host_controls hands out: service calls, numeric reads, misuse
// and allocation requests, and the script that steers transcode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/status.hpp"

namespace hostsim {

// One service call, in call order. Allocator calls appear with table -1, name
// the allocator's, values {size, flags} and result the block address; a call
// into a slot not offered has name "not offered", no values, and table and slot
// as far as known (-1 when not). What `text` and `values` hold for each service
// is said in its row of HOSTSIM_SERVICES (services.hpp).
struct service_call {
  int table;
  int slot;
  std::string name;
  std::string text;
  std::vector<std::int64_t> values;
  std::uint64_t result;
};

// One call of standard_numeric_read: the 80 bytes of the record as handed and
// the text at input for width bytes.
struct numeric_read_record {
  std::array<std::uint8_t, 80> call;
  std::string text;
  status result;
};

// A call into a slot the host does not fill. table -1: a table the host does
// not offer; slot -1: beyond the identified slots of the table.
struct misuse_record {
  int table;
  int slot;
};

// One request of an allocator, in request order.
struct allocation_request {
  std::uint64_t size;
  std::uint32_t flags;
  void* block;  // null when the allocation failed
};

// Replaces the conversion: a non-zero result is returned as it is and nothing
// is written; a zero result writes `output` (capacity permitting) and its length.
struct transcode_script {
  status result = status_code::ok;
  std::string output;
};

}  // namespace hostsim
