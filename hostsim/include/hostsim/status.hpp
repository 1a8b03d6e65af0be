// Status codes of the simulated host: 0 is success, failures have the top bit
// set. The host's own refusals, the registry's unbound key, and the codes of
// the reader routines that the host knows by name. A service that cannot get
// the memory it needs answers out_of_memory and has changed nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace hostsim {

using status = std::uint32_t;

namespace status_code {
inline constexpr status ok = 0;

// Registry
inline constexpr status key_not_bound = 0x80008026;
inline constexpr status foreign_registry = 0x8000A002;  // handle is not this host's registry

// Any service
inline constexpr status bad_argument = 0x8000A001;         // null pointer or negative length
inline constexpr status service_not_offered = 0x8000A00B;  // a slot the host does not fill
inline constexpr status host_gone = 0x8000A00C;            // routine of a host already destroyed
inline constexpr status out_of_memory = 0x8000A00D;  // the host could not get memory for the call
inline constexpr status host_fault = 0x8000A00E;     // the call failed inside the host

// transcode
inline constexpr status unknown_encoding = 0x8000A003;
inline constexpr status unrepresentable = 0x8000A004;   // destination encoding lacks a character
inline constexpr status invalid_source = 0x8000A005;    // source bytes invalid or incomplete
inline constexpr status destination_full = 0x8000A006;  // destination capacity too small

// get_option
inline constexpr status option_not_set = 0x8000A007;

// standard_numeric_read
inline constexpr status invalid_number = 0x8000A008;
inline constexpr status number_out_of_range = 0x8000A009;  // overflows, or underflows to zero
inline constexpr status number_too_long = 0x8000A00A;      // needs rewriting, beyond the buffer

// Reader routines (returned by readers, known to the host by name)
inline constexpr status width_below_minimum = 0x80002027;
inline constexpr status width_above_maximum = 0x80002028;
inline constexpr status decimals_below_minimum = 0x80002029;
inline constexpr status decimals_above_maximum = 0x8000202A;
inline constexpr status misplaced_parenthesis = 0x8001D823;
inline constexpr status sign_without_digits = 0x8001D828;
}  // namespace status_code

// Codes a module passes to report_failure that the host knows by name.
namespace failure_code {
inline constexpr std::int32_t allocation_failed = 1016;  // an allocation yielded no memory
}  // namespace failure_code

// A short text for every code above; "unknown status" for any other code.
std::string_view status_text(status code) noexcept;

}  // namespace hostsim
