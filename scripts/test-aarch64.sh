#!/usr/bin/env bash
# Cross-builds the module, the simulated host and the suites that load the
# module for 64-bit ARM Linux, and runs them under qemu-user with the cross
# sysroot. The build folder is configured once and reused.
# Usage: scripts/test-aarch64.sh [build-dir]   (default build/aarch64)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/aarch64}"
jobs="$(nproc)"
bash "$root/scripts/install-deps.sh" g++-aarch64-linux-gnu qemu-user googletest

# The cross sysroot carries no iconv modules; the arm64 C library package has
# them. It is unpacked into the build folder, not installed: installing it
# beside the system's own would upgrade the system's C library to match.
gconv_root="$build/arm64-libc"
gconv="$gconv_root/usr/lib/aarch64-linux-gnu/gconv"
if [[ ! -d "$gconv" ]]; then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  download="$(mktemp -d)"
  fetch() { (cd "$download" && apt-get download -qq -o APT::Sandbox::User=root libc6:arm64); }
  # Without fresh arm64 package lists the download fails; they are fetched then.
  fetch 2>/dev/null || { $sudo apt-get update -qq && fetch; }
  mkdir -p "$gconv_root"
  dpkg-deb -x "$download"/libc6_*_arm64.deb "$gconv_root"
  rm -rf "$download"
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DMORVANEL_TARGET_GCONV_PATH="$gconv" \
    -DMORVANEL_BUILD_BENCH=OFF -DMORVANEL_BUILD_FUZZ=OFF
fi
cmake --build "$build" -j "$jobs"

status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure || status=$?
bash "$root/scripts/print-skipped.sh" "$build"
exit "$status"
