/*
 * Runs each text whole through a uchardet detector of its own, so calls share no state.
 */
#include <uchardet/uchardet.h>

#include <memory>
#include <new>

#include "input/charset_detector.hpp"

namespace eurox {

bool has_charset_detector() noexcept {
  return true;
}

std::string detected_charset(std::string_view text) {
  const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
  if (detector == nullptr) {
    throw std::bad_alloc();
  }
  if (uchardet_handle_data(detector.get(), text.data(), text.size()) != 0) {
    throw std::bad_alloc();  // its only failure is one of memory
  }
  // Must come before the name is asked for: ending the data makes the detector settle its answer.
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  // The detector owns the name's bytes, so they are copied before it is deleted on return.
  return name != nullptr ? std::string(name) : std::string();
}

}  // namespace eurox
