#!/usr/bin/env bash
# The target's Python for the aarch64 build: Debian's arm64 packages unpacked
# into one folder, not installed (installing them beside the system's own would
# upgrade the system's C library and Python to match). It holds
# - what the Python package's extension is built with: Python's headers and
#   python3.11-config (libpython3.11-dev), and pybind11, header-only, from
#   the same folder so that the build machine's /usr/include stays off the
#   target's include path;
# - what runs the Debian package's test under qemu-user with this folder as its
#   root (qemu-aarch64 -L FOLDER FOLDER/usr/bin/python3): the interpreter, its
#   standard library, NumPy and the libraries they and the extension load.
# Fetched again when the list of packages below changes.
# Usage: scripts/aarch64-python-root.sh folder
set -euo pipefail
folder="$(realpath -m "$1")"
packages=(
  libpython3.11-dev pybind11-dev
  python3-minimal python3.11-minimal libpython3.11-minimal libpython3.11-stdlib
  python3-numpy libblas3 liblapack3 libgfortran5
  libc6 libgcc-s1 libstdc++6 libexpat1 zlib1g libzstd1 libssl3 libffi8
)
stamp="$folder/.packages"
wanted="${packages[*]}"
[[ -f $stamp && $(cat "$stamp") == "$wanted" ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi
names=()
for name in "${packages[@]}"; do
  # pybind11-dev is for every architecture: the build machine's version.
  [[ $name == pybind11-dev ]] && names+=("$name") || names+=("$name:arm64")
done
download="$(mktemp -d)"
trap 'rm -rf "$download"' EXIT
fetch() { (cd "$download" && apt-get download -qq -o APT::Sandbox::User=root "${names[@]}"); }
# Without fresh arm64 package lists the download fails; they are fetched then.
fetch 2>/dev/null || { $sudo apt-get update -qq && fetch; }

rm -rf "$folder"
mkdir -p "$folder"
for deb in "$download"/*.deb; do
  dpkg-deb -x "$deb" "$folder"
done
# NumPy links libblas.so.3 and liblapack.so.3, which the installed system has
# as alternatives that the packages' scripts set up; here they are set by hand.
lib="$folder/usr/lib/aarch64-linux-gnu"
ln -s blas/libblas.so.3 "$lib/libblas.so.3"
ln -s lapack/liblapack.so.3 "$lib/liblapack.so.3"
echo "$wanted" >"$stamp"
