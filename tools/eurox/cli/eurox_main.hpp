// The eurox command as a function: what main runs, and what a test runs in
// its own process.
#pragma once

namespace eurox {

// Runs the command line and returns the exit status. Nothing escapes it:
// running out of memory anywhere (the workers, the factory, the header
// search included) ends it with "eurox: out of memory" and status 2. On
// Windows the arguments are taken from the system's UTF-16 command line
// (program_start), not from `argv`.
int eurox_main(int argc, char** argv) noexcept;

}  // namespace eurox
