// `eurox info`: what the host learns from the module, decoded.
#pragma once

#include <string>

#include "hostsim/module_loader.hpp"

namespace eurox {

// The image information block, the module descriptor, every reader
// definition with its limits and the version record, as text.
std::string describe_module(const hostsim::loaded_module& module);

// Text shown quoted, with '"', '\' and every byte outside printable ASCII escaped.
std::string quoted(std::string_view text);

}  // namespace eurox
