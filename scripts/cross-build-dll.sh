#!/usr/bin/env bash
# Cross-builds morvanel.dll with the MinGW-w64 toolchain and checks its export
# table: mcn_main at ordinal 1, tkvercn1 at ordinal 2, nothing else.
# Usage: scripts/cross-build-dll.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/mingw}"
if ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
  echo "x86_64-w64-mingw32-g++ not found (Debian: g++-mingw-w64-x86-64)" >&2
  exit 77
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DMORVANEL_MODULE_ONLY=ON >/dev/null
cmake --build "$build" --target morvanel >/dev/null
dll="$(find "$build" -name morvanel.dll | head -1)"
[[ -n "$dll" ]] || { echo "morvanel.dll was not built" >&2; exit 1; }

# objdump prints each name with its unbiased ordinal: ordinal = base + [index].
table="$(x86_64-w64-mingw32-objdump -p "$dll")"
base="$(echo "$table" | sed -nE 's/^Ordinal Base\s+([0-9]+).*/\1/p' | head -1)"
actual="$(echo "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -nE 's/^\s*\[\s*([0-9]+)\]\s+(\S+).*/\2 \1/p' |
  while read -r name index; do echo "$name $((base + index))"; done)"
expected=$'mcn_main 1\ntkvercn1 2'
if [[ "$actual" != "$expected" ]]; then
  echo "unexpected export table of $dll:" >&2
  echo "$actual" >&2
  exit 1
fi
echo "$dll exports mcn_main @1 and tkvercn1 @2"
