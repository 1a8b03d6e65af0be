#!/usr/bin/env bash
# Builds every package into one folder, with their checksums beside them:
#   morvanel_VERSION_amd64.deb   morvanel-dbgsym_VERSION_amd64.ddeb
#   morvanel_VERSION_arm64.deb   morvanel-dbgsym_VERSION_arm64.ddeb
#   python3-morvanel_VERSION_amd64.deb   python3-morvanel-dbgsym_VERSION_amd64.ddeb
#   python3-morvanel_VERSION_arm64.deb   python3-morvanel-dbgsym_VERSION_arm64.ddeb
#   morvanel-VERSION-windows-x86-64.zip
#   SHA256SUMS
# from release builds with debug information: the default preset's folder,
# the aarch64 cross build's (scripts/aarch64-build.sh) and the Windows one's
# (scripts/windows-build.sh), each configured once and reused. Each Debian
# package must then pass lintian with no error and no warning, and
# tests/tool/package_test.sh unpacks it and runs the tool from it (the arm64
# one under qemu-user with the cross sysroot), python/tests/package_test.sh
# unpacks python3-morvanel with it and imports it (the arm64 one by the
# target's python3 under qemu-user); tests/tool/package_zip_test.sh
# unpacks the .zip into a fresh folder and runs it under Wine.
# Usage: scripts/build-packages.sh [output-dir]   (default build/packages)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/packages}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
bash "$root/scripts/install-deps.sh" lintian file binutils
targets=(morvanel eurox morvanel_python)

amd64="$root/build/default"
[[ -f $amd64/CMakeCache.txt ]] || (cd "$root" && cmake --preset default)
cmake --build "$amd64" -j "$jobs" --target "${targets[@]}"
arm64="$root/build/aarch64"
bash "$root/scripts/aarch64-build.sh" "$arm64" "${targets[@]}"
windows="$root/build/windows"
bash "$root/scripts/windows-build.sh" "$windows" windows_zip

mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.zip "$out/SHA256SUMS"
stage="$(mktemp -d "$out/stage.XXXXXX")"
source "$root/scripts/wine-prefix.sh"
trap 'rm -rf "$stage"; stop_wine_prefix' EXIT
for build in "$amd64" "$arm64"; do
  if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$stage/$(basename "$build")" \
    >"$stage/cpack.log" 2>&1; then
    cat "$stage/cpack.log"
    exit 1
  fi
  mv "$stage/$(basename "$build")"/*.deb "$stage/$(basename "$build")"/*.ddeb "$out/"
done
cp "$windows"/morvanel-*-windows-x86-64.zip "$out/"

status=0
for deb in "$out"/morvanel_*_amd64.deb; do
  bash "$root/tests/tool/package_test.sh" --deb "$deb" || status=1
done
# The arm64 libraries the package depends on beyond the cross sysroot's
# (zlib's, libzstd's) from the target packages the build unpacked.
arm64_libraries="$(sed -n 's/^MORVANEL_TARGET_LIBRARY_PATH:STRING=//p' "$arm64/CMakeCache.txt")"
for deb in "$out"/morvanel_*_arm64.deb; do
  bash "$root/tests/tool/package_test.sh" --deb "$deb" qemu-aarch64 -L /usr/aarch64-linux-gnu \
    -E GCONV_PATH="$arm64/target-packages/libc6/usr/lib/aarch64-linux-gnu/gconv" \
    -E LD_LIBRARY_PATH="$arm64_libraries" || status=1
done
bash "$root/python/tests/package_test.sh" --deb "$out"/morvanel_*_amd64.deb \
  "$out"/python3-morvanel_*_amd64.deb /usr/bin/python3 || status=1
python_root="$arm64/target-python"
bash "$root/python/tests/package_test.sh" --deb "$out"/morvanel_*_arm64.deb \
  "$out"/python3-morvanel_*_arm64.deb qemu-aarch64 -L "$python_root" "$python_root/usr/bin/python3" ||
  status=1
start_wine_prefix
for zip in "$out"/*.zip; do
  bash "$root/tests/tool/package_zip_test.sh" "$zip" "$root/scripts/wine-run.sh" || status=1
done
stop_wine_prefix
# Information tags are shown; an error or a warning fails the build.
for package in "$out"/*.deb "$out"/*.ddeb; do
  echo "lintian $(basename "$package"):"
  lintian --fail-on error,warning --display-info "$package" >"$stage/lintian.log" 2>&1 || status=1
  grep -v '^running with root privileges' "$stage/lintian.log" || true
done

(cd "$out" && sha256sum -- *.deb *.ddeb *.zip >SHA256SUMS)
if ((status == 0)); then
  echo "packages in $out:"
  (cd "$out" && ls -l -- *.deb *.ddeb *.zip SHA256SUMS)
  echo "build-packages: the Debian packages lintian clean, every package unpacked and run"
fi
exit "$status"
