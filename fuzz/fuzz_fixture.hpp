// The state a fuzz target keeps across inputs (a host, a loaded module), built
// once before the first input. A fixture that cannot be built stops the run
// with its reason, as any fault does.
#pragma once

#include <cstdio>
#include <exception>

namespace fuzz_support {

template <typename Fixture>
Fixture& built_once(const char* target) {
  static Fixture* f = [target] {
    try {
      return new Fixture();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", target, error.what());
      __builtin_trap();
    }
  }();
  return *f;
}

}  // namespace fuzz_support

// Defines the_fixture() and the engine's one-time set-up, which builds it.
#define FUZZ_SUPPORT_FIXTURE(Fixture, target)          \
  static Fixture& the_fixture() {                      \
    return fuzz_support::built_once<Fixture>(target);  \
  }                                                    \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    the_fixture();                                     \
    return 0;                                          \
  }
