// `eurox --version`: the tool's version and, when the module loads, its
// release and maintenance identifier.
#pragma once

#include <optional>
#include <string>

namespace eurox {

// Never throws for a module that does not load: that is said in the text.
std::string version_text(const std::optional<std::string>& module);

}  // namespace eurox
