#!/usr/bin/env bash
# Builds for 64-bit ARM Linux: the module, the simulated host, the tool and the
# suites, release with debug info. The build folder is configured once and
# reused. Its programs run under qemu-user with the cross sysroot.
# Usage: scripts/aarch64-build.sh build-dir [target...]   (no target: all)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Absolute, so that the paths the emulator is given hold from any folder.
build="$(realpath -m "$1")"
shift
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
bash "$root/scripts/install-deps.sh" g++-aarch64-linux-gnu qemu-user googletest

# The target's own library packages, unpacked into the build folder with their
# control files, not installed: installing them beside the system's own would
# upgrade the system's C library to match. The C library's brings the iconv
# modules, which the cross sysroot lacks; all three give the Debian package's
# Depends their names and versions (cmake/cross_package_depends.cmake).
target_names=(libc6 libstdc++6 libgcc-s1)
packages="$build/target-packages"
trees=()
missing=()
for name in "${target_names[@]}"; do
  trees+=("$packages/$name")
  [[ -f $packages/$name/DEBIAN/control ]] || missing+=("$name:arm64")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  download="$(mktemp -d)"
  fetch() { (cd "$download" && apt-get download -qq -o APT::Sandbox::User=root "${missing[@]}"); }
  # Without fresh arm64 package lists the download fails; they are fetched then.
  fetch 2>/dev/null || { $sudo apt-get update -qq && fetch; }
  for name in "${missing[@]}"; do
    name="${name%:arm64}"
    rm -rf "${packages:?}/$name"
    mkdir -p "$packages"
    dpkg-deb -R "$download/${name}"_*_arm64.deb "$packages/$name"
  done
  rm -rf "$download"
fi
gconv="$packages/libc6/usr/lib/aarch64-linux-gnu/gconv"
target_packages="$(IFS=';' && echo "${trees[*]}")"

# Configured when new, and again when an older configuration lacks the packages.
cache="$build/CMakeCache.txt"
if [[ ! -f $cache ]] || ! grep -qxF "MORVANEL_TARGET_PACKAGES:STRING=$target_packages" "$cache"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DMORVANEL_TARGET_GCONV_PATH="$gconv" \
    -DMORVANEL_TARGET_PACKAGES="$target_packages" \
    -DMORVANEL_BUILD_BENCH=OFF -DMORVANEL_BUILD_FUZZ=OFF
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"
