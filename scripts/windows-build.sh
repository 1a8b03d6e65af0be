#!/usr/bin/env bash
# Builds for Windows with MinGW-w64: morvanel.dll, the simulated host, the
# eurox tool, the suites and the release .zip, release with debug info (the
# .zip holds the binaries stripped). The build folder is configured once and
# reused. Its programs run under Wine (scripts/wine-run.sh). They read gzip and
# zstd input through zlib (Debian's libz-mingw-w64-dev) and a libzstd built
# from Debian's source package, fetched and checked against the checksums in
# cmake/zstd_debian_source.cmake when the folder is configured; both are linked
# statically.
# Usage: scripts/windows-build.sh build-dir [target...]   (no target: all)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
bash "$root/scripts/install-deps.sh" wine64 googletest unzip libz-mingw-w64-dev make xz-utils

# Configured when new, and again when an older configuration left the tool out
# or read no compressed input or replayed no fuzz corpus.
cache="$build/CMakeCache.txt"
if [[ ! -f $cache ]] || grep -qx "MORVANEL_BUILD_TOOL:BOOL=OFF" "$cache" ||
  ! grep -qx "MORVANEL_DECOMPRESSION:BOOL=ON" "$cache" ||
  ! grep -qx "MORVANEL_BUILD_FUZZ:BOOL=ON" "$cache"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DMORVANEL_BUILD_TOOL=ON \
    -DMORVANEL_DECOMPRESSION=ON \
    -DMORVANEL_BUILD_BENCH=OFF -DMORVANEL_BUILD_FUZZ=ON
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"
