#!/usr/bin/env bash
# Builds every package into one folder, with their checksums beside them:
#   morvanel_VERSION_amd64.deb   morvanel-dbgsym_VERSION_amd64.ddeb
#   morvanel_VERSION_arm64.deb   morvanel-dbgsym_VERSION_arm64.ddeb
#   SHA256SUMS
# from release builds with debug information: the default preset's folder and
# the aarch64 cross build's (scripts/aarch64-build.sh), each configured once
# and reused. Each package must then pass lintian with no error and no warning,
# and tests/tool/package_test.sh unpacks it and runs the tool from it (the
# arm64 one under qemu-user with the cross sysroot).
# Usage: scripts/build-packages.sh [output-dir]   (default build/packages)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/packages}"
jobs="$(nproc)"
bash "$root/scripts/install-deps.sh" lintian file binutils
targets=(morvanel eurox)

amd64="$root/build/default"
[[ -f $amd64/CMakeCache.txt ]] || (cd "$root" && cmake --preset default)
cmake --build "$amd64" -j "$jobs" --target "${targets[@]}"
arm64="$root/build/aarch64"
bash "$root/scripts/aarch64-build.sh" "$arm64" "${targets[@]}"
# The Windows .zip (morvanel.dll and, once the tool runs there, eurox.exe)
# will be made here from build/windows.

mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.ddeb "$out/SHA256SUMS"
stage="$(mktemp -d "$out/stage.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
for build in "$amd64" "$arm64"; do
  if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$stage/$(basename "$build")" \
    >"$stage/cpack.log" 2>&1; then
    cat "$stage/cpack.log"
    exit 1
  fi
  mv "$stage/$(basename "$build")"/*.deb "$stage/$(basename "$build")"/*.ddeb "$out/"
done

status=0
for deb in "$out"/*_amd64.deb; do
  bash "$root/tests/tool/package_test.sh" --deb "$deb" || status=1
done
for deb in "$out"/*_arm64.deb; do
  bash "$root/tests/tool/package_test.sh" --deb "$deb" qemu-aarch64 -L /usr/aarch64-linux-gnu \
    -E GCONV_PATH="$arm64/target-packages/libc6/usr/lib/aarch64-linux-gnu/gconv" || status=1
done
# Information tags are shown; an error or a warning fails the build.
for package in "$out"/*.deb "$out"/*.ddeb; do
  echo "lintian $(basename "$package"):"
  lintian --fail-on error,warning --display-info "$package" >"$stage/lintian.log" 2>&1 || status=1
  grep -v '^running with root privileges' "$stage/lintian.log" || true
done

(cd "$out" && sha256sum -- *.deb *.ddeb >SHA256SUMS)
if ((status == 0)); then
  echo "packages in $out:"
  (cd "$out" && ls -l -- *.deb *.ddeb SHA256SUMS)
  echo "build-packages: lintian clean, every package unpacked and run"
fi
exit "$status"
