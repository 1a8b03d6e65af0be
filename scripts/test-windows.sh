#!/usr/bin/env bash
# Builds morvanel.dll, the simulated host, the eurox tool, the suites and the
# release .zip for Windows with MinGW-w64 (scripts/windows-build.sh), and runs
# them under Wine against the DLL: the suites that load the module, the tool's
# end-to-end, --jobs and unit suites, and the .zip's test. Skipped cases are
# listed with their reasons.
# Usage: scripts/test-windows.sh [build-dir]   (default build/windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/windows}"
jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
bash "$root/scripts/windows-build.sh" "$build"

source "$root/scripts/wine-prefix.sh"
trap stop_wine_prefix EXIT
start_wine_prefix

status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure || status=$?
bash "$root/scripts/print-skipped.sh" "$build"
exit "$status"
