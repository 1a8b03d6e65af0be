/*
 * Splits text after its first '=', which stays with the first part: "a=b=c" gives "a=" and "b=c".
 */
#include "hostsim/module_info.hpp"

namespace hostsim {

marker_field split_marker_field(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return {std::string(text), {}};
  }
  return {std::string(text.substr(0, equals + 1)), std::string(text.substr(equals + 1))};
}

}  // namespace hostsim
