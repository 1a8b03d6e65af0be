// A library file judged by its own ELF headers before the loader maps it.
// The loader maps segments past the end of a file that was cut short, and the
// first touch of them ends the process with SIGBUS; a library of another
// machine it refuses with a misleading errno ("No such file or directory").
#pragma once

#include <optional>
#include <string>

namespace hostsim {

// What makes the file at `path` unfit for this process, in a phrase that
// begins "the module ..."; nullopt when its headers show nothing wrong, or when
// it cannot be read (the loader then says why).
std::optional<std::string> elf_file_fault(const std::string& path);

}  // namespace hostsim
