// The EUROX reader: European-style numbers handed to the host's own reader.
#pragma once

#include "host/reader_call.hpp"
#include "host/service_call.hpp"

namespace morvanel {

// The reader routine the host calls for every field, with its reader_call.
status eurox_read(void* host_call) noexcept;

// Cleans the working copy's field, calls standard_numeric_read and applies
// the sign. Changes input and width only around those calls.
status eurox_parse(reader_call* call) noexcept;

}  // namespace morvanel
