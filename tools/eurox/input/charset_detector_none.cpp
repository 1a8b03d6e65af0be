/*
 * Reports no detector and answers every text with an empty name.
 */
#include "input/charset_detector.hpp"

namespace eurox {

bool has_charset_detector() noexcept {
  return false;
}

std::string detected_charset(std::string_view) {
  return {};
}

}  // namespace eurox
