/*
 * Converts a whole text in one call through hostsim's own conversion, and leaves `out` empty when
 * that conversion refuses the text.
 */
#include <stdexcept>

#include "hostsim/encodings.hpp"
#include "hostsim/status.hpp"
#include "reference_conversion.hpp"

namespace eurox_test {

bool reference_conversion(const std::string& from, const std::string& to, const std::string& text,
                          std::string& out) {
  const hostsim::encoding* from_encoding = hostsim::find_encoding(from);
  const hostsim::encoding* to_encoding = hostsim::find_encoding(to);
  // An unknown encoding name throws, so a false result means only that the conversion itself
  // refused the text.
  if (from_encoding == nullptr || to_encoding == nullptr) {
    throw std::invalid_argument("no encoding " + from + " or " + to);
  }
  out.assign(text.size() * 4 + 16, '\0');
  std::size_t written = 0;
  const hostsim::status status = hostsim::convert_text(
      text.data(), text.size(), *from_encoding, out.data(), out.size(), *to_encoding, &written);
  out.resize(status == hostsim::status_code::ok ? written : 0);
  return status == hostsim::status_code::ok;
}

}  // namespace eurox_test
