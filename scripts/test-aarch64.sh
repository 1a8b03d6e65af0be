#!/usr/bin/env bash
# Cross-builds the module, the simulated host, the eurox tool and every suite
# for 64-bit ARM Linux (scripts/aarch64-build.sh), and runs them under
# qemu-user with the cross sysroot: the suites that load the module, the tool's
# end-to-end and unit suites, and the Debian package test. Skipped cases are
# listed with their reasons.
# Usage: scripts/test-aarch64.sh [build-dir]   (default build/aarch64)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/aarch64}"
jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
bash "$root/scripts/aarch64-build.sh" "$build"

status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure || status=$?
bash "$root/scripts/print-skipped.sh" "$build"
exit "$status"
