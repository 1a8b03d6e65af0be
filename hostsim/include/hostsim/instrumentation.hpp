// What the host records for tests when asked to: service calls, numeric reads,
// misuse, failure reports, and the scripts that steer transcode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/status.hpp"

namespace hostsim {

// One service call, in call order. Allocator calls appear with table -1.
// `text` and `values` per service:
//   registry_new_id     values {arg3, arg4, issued id}
//   registry_set        values {id, item address}
//   registry_bind_name  text key bytes; values {arg2, key length, id}
//   registry_lookup     text key bytes; values {arg2, key length, id or -1 when unbound}
//   standard_numeric_read  text the width bytes at input; values {width, decimals, length, flags}
//   upcase_in_place     text the buffer before; values {length}
//   transcode           text source bytes; values {source length, source encoding,
//                       capacity, destination encoding, arg7, bytes written or -1}
//   report_failure      values {code, detail}
//   get_option          text name; values {status}
//   <allocator name>    values {size, flags}; result the block address
//   not offered         values {}; table and slot as far as known (-1 when not)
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

struct failure_report {
  std::int32_t code;
  std::int32_t detail;
};

// Replaces the conversion: a non-zero result is returned as it is and nothing
// is written; a zero result writes `output` (capacity permitting) and its length.
struct transcode_script {
  status result = status_code::ok;
  std::string output;
};

}  // namespace hostsim
