// The system's character set detector, where the build has one (uchardet on
// Linux; the cross builds have none in their sysroots): its name for the
// encoding of `text`, as the host may know it, or empty when it has none or
// no answer.
#pragma once

#include <string>
#include <string_view>

namespace eurox {

// Whether this build has a detector to ask.
bool has_charset_detector() noexcept;

// Throws std::bad_alloc when the detector cannot be had for lack of memory.
std::string detected_charset(std::string_view text);

}  // namespace eurox
