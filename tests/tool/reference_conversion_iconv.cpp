/*
 * Converts a whole text with a single iconv call on a descriptor opened for it alone, so no shift
 * state carries over between texts.
 */
#include <iconv.h>

#include "reference_conversion.hpp"

namespace eurox_test {

bool reference_conversion(const std::string& from, const std::string& to, const std::string& text,
                          std::string& out) {
  const iconv_t descriptor = iconv_open(to.c_str(), from.c_str());
  out.assign(text.size() * 4 + 16, '\0');
  char* source = const_cast<char*>(text.data());
  std::size_t left = text.size();
  char* target = out.data();
  std::size_t room = out.size();
  const bool ok = iconv(descriptor, &source, &left, &target, &room) != static_cast<std::size_t>(-1);
  iconv_close(descriptor);
  // iconv lowers `room` by the bytes it writes, so the difference is the output's length; after a
  // refusal `out` keeps the part converted before it.
  out.resize(out.size() - room);
  return ok;
}

}  // namespace eurox_test
