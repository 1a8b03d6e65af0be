#!/usr/bin/env bash
# Builds morvanel.dll, the simulated host and the suites that load the module
# for Windows with MinGW-w64, and runs them under Wine against the DLL.
# The build folder is configured once and reused.
# Usage: scripts/test-windows.sh [build-dir]   (default build/windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/windows}"
jobs="$(nproc)"
bash "$root/scripts/install-deps.sh" wine64 googletest

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DMORVANEL_BUILD_BENCH=OFF -DMORVANEL_BUILD_FUZZ=OFF
fi
cmake --build "$build" -j "$jobs"

# A prefix of this run's own; its wineserver must not outlive the run, or CI
# waits for it.
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/morvanel-wine.XXXXXX")"
export WINEPREFIX
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
finish() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT
# Creating the prefix takes seconds; done once here, before the suites run in parallel.
"$root/scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true

status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure || status=$?
bash "$root/scripts/print-skipped.sh" "$build"
exit "$status"
