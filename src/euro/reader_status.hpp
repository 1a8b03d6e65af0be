// Status codes the EUROX reader returns. They are the host's own codes; the
// reader shows no message of its own.
#pragma once

#include "host/service_call.hpp"

namespace morvanel {

inline constexpr status kWidthBelowMinimum = 0x80002027;
inline constexpr status kWidthAboveMaximum = 0x80002028;
inline constexpr status kDecimalsBelowMinimum = 0x80002029;
inline constexpr status kDecimalsAboveMaximum = 0x8000202A;
inline constexpr status kMisplacedParenthesis = 0x8001D823;
inline constexpr status kSignWithoutDigits = 0x8001D828;

}  // namespace morvanel
