// The line that ends a run with refusals: how many fields were refused, the
// three most common reasons with their counts, and, when most refusals are
// placeholders (short texts without digits such as "-" or ".", met more than
// once), the --na options that would read them as missing values:
//
//   5,903 of 12,000 fields refused: 5,880 × "-" (sign without digits),
//   20 × "x" (text is not a number), 3 × text is not a number;
//   --na=- --na=x would read these placeholders as missing values
//
// (one line). Ties keep the order in which the reasons were first met.
#pragma once

#include <string>
#include <string_view>

#include "field/chunk_totals.hpp"

namespace eurox {

inline constexpr std::size_t kReasonsNamed = 3;

// `input_encoding` is the encoding placeholders are kept in.
std::string refusal_summary(const chunk_totals& totals, std::string_view input_encoding);

}  // namespace eurox
