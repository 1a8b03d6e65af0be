/*
 * Holds the one host pointer, null until mcn_main stores it.
 */
#include "host/host_context.hpp"

namespace morvanel {

host_context* current_host = nullptr;

}  // namespace morvanel
