#!/usr/bin/env bash
# The Windows release holds a working tool: unpacked into a fresh folder it
# has its six files and no more (five without zlib and libzstd, whose licences
# are the sixth), its binaries are stripped and the module
# exports its two entries, and eurox.exe, run under Wine from that folder,
# finds morvanel.dll beside itself and reads a value from standard input, a
# CSV file whose name is no ASCII, byte for byte as on Linux, and gzip and zstd
# files with zlib and libzstd linked into it (no DLL of theirs beside it;
# --without-decompression: a build configured without them, which refuses).
# Usage: package_zip_test.sh ZIP WINE-RUN [--without-decompression]
#        (WINE-RUN: scripts/wine-run.sh, WINEPREFIX set)
set -euo pipefail
zip=$1
run=$2
decompresses=true
if [[ ${3:-} == --without-decompression ]]; then
  decompresses=false
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  printf '%s: %s\n' "$(basename "$zip")" "$*"
  exit 1
}

unzip -q "$zip" -d "$work"
name=$(basename "$zip" .zip)
folder=$work/$name
expected="$name/COPYRIGHT.txt $name/README.md"
if $decompresses; then
  expected+=" $name/THIRD-PARTY.txt"
fi
expected+=" $name/eurox.exe $name/format.md $name/morvanel.dll"
held=$(cd "$work" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[[ $held == "$expected " ]] || fail "holds $held, not $expected"

objdump=x86_64-w64-mingw32-objdump
for binary in eurox.exe morvanel.dll; do
  "$objdump" -f "$folder/$binary" | grep -q 'file format pei-x86-64' ||
    fail "$binary is no 64-bit Windows program"
  if "$objdump" -h "$folder/$binary" | grep -q ' \.debug_'; then
    fail "$binary keeps its debug information"
  fi
done
# zlib and libzstd are in eurox.exe, their licences beside it.
if $decompresses; then
  for licence in "^License: Zlib" "^License: BSD-3-clause or GPL-2"; do
    grep -q "$licence" "$folder/THIRD-PARTY.txt" || fail "THIRD-PARTY.txt lacks '$licence'"
  done
fi
imports=$("$objdump" -p "$folder/eurox.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
[[ ${imports,,} != *zlib* && ${imports,,} != *zstd* ]] || fail "eurox.exe imports $imports"
exports=$("$objdump" -p "$folder/morvanel.dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -nE 's/^\s*\[\s*[0-9]+\]\s+(\S+).*/\1/p' |
  tr '\n' ' ')
[[ $exports == "mcn_main tkvercn1 " ]] || fail "morvanel.dll exports '$exports'"

cd "$folder"
printf '\xE2\x82\xAC1.234,56\r\n(5)\n' >"$work/value.txt"
"$run" --keep-stdin ./eurox.exe read <"$work/value.txt" >"$work/out" 2>"$work/err" ||
  fail "reading standard input failed: $(cat "$work/err")"
[[ $(od -An -c "$work/out" | tr -s ' \n' ' ') == " 1 2 3 4 . 5 6 \n - 5 \n " && ! -s $work/err ]] ||
  fail "standard input gave '$(cat "$work/out")', '$(cat "$work/err")'"

csv="Umsätze März.csv"
printf 'Konto;DE00 1234\r\nDatum;Text;Betrag\r\n01.03.;"Miete; März";-1.200,00\r\n02.03.;Kaffee;3,50\r\n' >"$csv"
"$run" ./eurox.exe read --csv --header --columns Betrag "$csv" >"$work/out" 2>"$work/err" ||
  fail "reading $csv failed: $(cat "$work/err")"
printf 'Konto;DE00 1234\r\nDatum;Text;Betrag\r\n01.03.;"Miete; März";-1200\r\n02.03.;Kaffee;3.5\r\n' |
  cmp -s - "$work/out" || fail "$csv gave '$(cat "$work/out")', '$(cat "$work/err")'"

printf '1,5\r\n(2)\n' | gzip -9n >"$work/lines.gz"
printf '3,25\n' | zstd -q >"$work/lines.zst"
cp "$work/lines.gz" "$work/lines.zst" .
if $decompresses; then
  "$run" ./eurox.exe read --quiet lines.gz lines.zst >"$work/out" 2>"$work/err" ||
    fail "reading gzip and zstd failed: $(cat "$work/err")"
  printf '1.5\n-2\n3.25\n' | cmp -s - "$work/out" ||
    fail "gzip and zstd gave '$(cat "$work/out")', '$(cat "$work/err")'"
else
  if "$run" ./eurox.exe read --quiet lines.gz >"$work/out" 2>"$work/err" ||
    ! grep -q "is gzip data, which this build of eurox does not decompress" "$work/err"; then
    fail "a build without decompression gave '$(cat "$work/out")', '$(cat "$work/err")' for gzip"
  fi
fi

"$run" ./eurox.exe --version >"$work/out" 2>&1 || fail "--version failed: $(cat "$work/out")"
grep -q "^module .*\\\\$name\\\\morvanel.dll: release " "$work/out" ||
  fail "--version names no module beside the tool: $(cat "$work/out")"
echo "$(basename "$zip"): its files, stripped, unpacked and run under Wine"
