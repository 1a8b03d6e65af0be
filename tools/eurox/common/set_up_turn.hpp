// Opening encodings and loading libraries (iconv loads its conversion
// modules) on several threads at once is safe in the C library, but through
// the dynamic loader's own locks, which the thread sanitizer cannot see.
// Under it, every thread that does so while others may takes a turn: the
// workers making their readers, and the command's thread opening the
// conversions of an encoding found in an input. Elsewhere the turn is free,
// so that the workers load their hosts side by side.
#pragma once

#include <mutex>

namespace eurox {

std::unique_lock<std::mutex> set_up_turn();

}  // namespace eurox
