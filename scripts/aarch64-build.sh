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
# modules, which the cross sysroot lacks; zlib's and libzstd's are what the
# tool decompresses with, each with its development package unpacked into the
# same folder (headers, the link-time name); all of them give the Debian
# package's Depends their names and versions (cmake/cross_package_depends.cmake).
target_names=(libc6 libstdc++6 libgcc-s1 zlib1g libzstd1)
declare -A development=([zlib1g]=zlib1g-dev [libzstd1]=libzstd-dev)
# The libraries the programs load that the cross sysroot lacks: from these
# packages, on the emulator's library path (cmake/aarch64-linux-gnu.cmake).
runtime_names=(zlib1g libzstd1)
packages="$build/target-packages"
trees=()
missing=()
for name in "${target_names[@]}"; do
  trees+=("$packages/$name")
  # Written last, so that a folder whose unpacking was cut short is made again.
  [[ -f $packages/$name.unpacked ]] || missing+=("$name")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
  fi
  wanted=()
  for name in "${missing[@]}"; do
    wanted+=("$name:arm64")
    if [[ -n ${development[$name]:-} ]]; then
      wanted+=("${development[$name]}:arm64")
    fi
  done
  download="$(mktemp -d)"
  fetch() { (cd "$download" && apt-get download -qq -o APT::Sandbox::User=root "${wanted[@]}"); }
  # Without fresh arm64 package lists the download fails; they are fetched then.
  fetch 2>/dev/null || { $sudo apt-get update -qq && fetch; }
  for name in "${missing[@]}"; do
    tree="$packages/$name"
    rm -rf "${tree:?}" "$tree.unpacked"
    mkdir -p "$packages"
    dpkg-deb -R "$download/${name}"_*_arm64.deb "$tree"
    unpacked=("$(basename "$download/${name}"_*_arm64.deb)")
    dev="${development[$name]:-}"
    if [[ -n $dev ]]; then
      dpkg-deb -x "$download/${dev}"_*_arm64.deb "$tree"
      unpacked+=("$(basename "$download/${dev}"_*_arm64.deb)")
      # A link to an absolute path (zlib1g-dev's libz.so) points into the tree.
      while IFS= read -r -d '' link; do
        target="$(readlink "$link")"
        if [[ $target == /* ]]; then
          ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$tree$target")" "$link"
        fi
      done < <(find "$tree" -type l -print0)
    fi
    printf '%s\n' "${unpacked[@]}" >"$tree.unpacked"
  done
  rm -rf "$download"
fi
gconv="$packages/libc6/usr/lib/aarch64-linux-gnu/gconv"
target_packages="$(IFS=';' && echo "${trees[*]}")"
# The target's Python, which the Python package is built for and run by.
python_root="$build/target-python"
bash "$root/scripts/aarch64-python-root.sh" "$python_root"
library_dirs=()
for name in "${runtime_names[@]}"; do
  for dir in lib/aarch64-linux-gnu usr/lib/aarch64-linux-gnu; do
    if [[ -d $packages/$name/$dir ]]; then
      library_dirs+=("$packages/$name/$dir")
    fi
  done
done
library_path="$(IFS=':' && echo "${library_dirs[*]}")"

# Configured when new, and again when an older configuration lacks the
# packages, reads no compressed input or replays no fuzz corpus.
cache="$build/CMakeCache.txt"
if [[ ! -f $cache ]] || ! grep -qxF "MORVANEL_TARGET_PACKAGES:STRING=$target_packages" "$cache" ||
  ! grep -qxF "MORVANEL_TARGET_PYTHON_ROOT:PATH=$python_root" "$cache" ||
  ! grep -qxF "MORVANEL_TARGET_LIBRARY_PATH:STRING=$library_path" "$cache" ||
  ! grep -qx "MORVANEL_DECOMPRESSION:BOOL=ON" "$cache" ||
  ! grep -qx "MORVANEL_BUILD_FUZZ:BOOL=ON" "$cache"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DMORVANEL_TARGET_GCONV_PATH="$gconv" \
    -DMORVANEL_TARGET_PACKAGES="$target_packages" \
    -DMORVANEL_BUILD_PYTHON=ON -DMORVANEL_TARGET_PYTHON_ROOT="$python_root" \
    -DMORVANEL_TARGET_LIBRARY_PATH:STRING="$library_path" -DMORVANEL_DECOMPRESSION=ON \
    -DMORVANEL_BUILD_BENCH=OFF -DMORVANEL_BUILD_FUZZ=ON
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"
