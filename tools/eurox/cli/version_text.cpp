/*
 * Starts with the tool's own version line, then finds the module and opens a short-lived session
 * on it to read its release and maintenance identifier. A failed search and a failed load each
 * become a line of text instead.
 */
#include "cli/version_text.hpp"

#include <exception>

#include "field/module_path.hpp"
#include "field/module_session.hpp"

namespace eurox {

std::string version_text(const std::optional<std::string>& module) {
  std::string text = "eurox (morvanel) " EUROX_VERSION "\n";
  const module_location found = find_module(module);
  if (found.path.empty()) {
    return text + "module not loaded: " + found.why_not + "\n";
  }
  const std::string& path = found.path;
  try {
    const module_session session(path, host_settings{});
    const hostsim::image_info_view& image = session.module().image();
    text += "module " + path + ": release " + image.release + ", maintenance " +
            image.maintenance_id + "\n";
  } catch (const std::exception& error) {
    text += "module not loaded: " + std::string(error.what()) + "\n";
  }
  return text;
}

}  // namespace eurox
