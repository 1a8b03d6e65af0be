#!/usr/bin/env bash
# Builds the module twice, in two separate build folders with the same
# SOURCE_DATE_EPOCH, and checks that both morvanel.so files are identical.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-1700000000}"
for side in a b; do
  cmake -S "$root" -B "$work/$side" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANEL_MODULE_ONLY=ON >/dev/null
  cmake --build "$work/$side" --target morvanel >/dev/null
done
if cmp "$work/a/lib/morvanel/morvanel.so" "$work/b/lib/morvanel/morvanel.so"; then
  echo "two builds with SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH are byte-identical"
else
  exit 1
fi
