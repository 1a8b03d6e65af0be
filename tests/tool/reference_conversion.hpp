// What the converter's shortcuts are held to: a whole text converted at once,
// from the initial state, by the system's own conversion. On Linux that is
// iconv (reference_conversion_iconv.cpp); Windows has none, and there the
// host's conversion through the code pages serves (reference_conversion_host.cpp),
// which the host's golden tables hold to what iconv gives.
#pragma once

#include <string>

namespace eurox_test {

// The text in `to`, or false when the conversion refuses it.
bool reference_conversion(const std::string& from, const std::string& to, const std::string& text,
                          std::string& out);

}  // namespace eurox_test
