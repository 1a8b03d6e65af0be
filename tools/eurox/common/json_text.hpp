// Text as a JSON string: quotes, backslashes and control characters escaped,
// and each byte that begins no valid UTF-8 sequence written as U+FFFD, so
// that what comes out is valid JSON whatever the bytes were.
#pragma once

#include <string>
#include <string_view>

namespace eurox {

void append_json_string(std::string& out, std::string_view text);

}  // namespace eurox
