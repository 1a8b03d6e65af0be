#!/usr/bin/env bash
# The Debian package holds a working tool: made by cpack from the build,
# unpacked with dpkg-deb into a temporary root, and run from there, where it
# must find its module beside it.
# Usage: package_test.sh CPACK CPACK_CONFIG
set -euo pipefail
cpack=$1
config=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/out/*.deb)
dpkg-deb -x "${debs[0]}" "$work/root"

for file in usr/bin/eurox usr/lib/morvanel/morvanel.so usr/share/man/man1/eurox.1 \
  usr/share/doc/morvanel/format.md usr/share/doc/morvanel/README.md; do
  if [[ ! -e $work/root/$file ]]; then
    echo "the package lacks $file"
    exit 1
  fi
done

got=$(printf '€1.234,56\n(99,95)\n100.000.000,00\n' |
  env -u EUROX_MODULE "$work/root/usr/bin/eurox" read --quiet)
expected=$'1234.56\n-99.95\n100000000'
if [[ $got != "$expected" ]]; then
  printf 'the unpacked tool wrote:\n%s\nexpected:\n%s\n' "$got" "$expected"
  exit 1
fi
