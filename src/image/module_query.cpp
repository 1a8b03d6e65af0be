#include "image/image_records.hpp"

namespace morvanel {

// Placeholder until the reader exists: no kind yields a list.
void* module_query(std::int32_t /*kind*/) noexcept { return nullptr; }

}  // namespace morvanel
