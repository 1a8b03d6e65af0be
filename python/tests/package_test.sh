#!/usr/bin/env bash
# The Debian package python3-morvanel holds an importable package and is laid
# out as Debian wants it: made by cpack from the build together with morvanel
# (or both given, made already), its control fields and files are checked, its
# extension must be stripped with its debug information in the -dbgsym package
# beside it, and both packages are unpacked with dpkg-deb into a fresh root,
# where the target's python3 imports it from the root's dist-packages and reads
# through the morvanel package's module. Unpacked without morvanel, it finds no
# module: it carries no copy of its own.
# Usage: package_test.sh CPACK CPACK_CONFIG PYTHON...
#        package_test.sh --deb MORVANEL.deb PYTHON3-MORVANEL.deb PYTHON...
# PYTHON... runs the target's python3 (/usr/bin/python3, or an emulator and an
# arm64 one).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $1 == --deb ]]; then
  tool_deb=$2
  deb=$3
  shift 3
else
  if ! "$1" -G DEB --config "$2" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
  fi
  shift 2
  tool_debs=("$work"/out/morvanel_*.deb)
  debs=("$work"/out/python3-morvanel_*.deb)
  tool_deb=${tool_debs[0]}
  deb=${debs[0]}
fi
python=("$@")
fail() {
  printf '%s: %s\n' "$(basename "$deb")" "$*"
  exit 1
}
[[ -f $deb ]] || fail "no such package"
field() { dpkg-deb -f "$deb" "$1"; }

# The control fields: the tool's package's version and architecture, which it
# depends on in that version, Debian's python3.11 with its NumPy and pandas,
# and the libraries the extension links.
version=$(field Version)
architecture=$(field Architecture)
[[ $(field Package) == python3-morvanel ]] || fail "Package is '$(field Package)'"
[[ $version == "$(dpkg-deb -f "$tool_deb" Version)" &&
  $architecture == "$(dpkg-deb -f "$tool_deb" Architecture)" ]] ||
  fail "version $version $architecture beside $(basename "$tool_deb")"
[[ $(field Source) == morvanel && $(field Section) == python && $(field Priority) == optional ]] ||
  fail "Source '$(field Source)', Section '$(field Section)', Priority '$(field Priority)'"
(($(field Description | wc -l) > 2)) || fail "the description has no extended part"
depends=$(field Depends)
for wanted in "morvanel (= $version)" "python3 (>= 3.11)" "python3 (<< 3.12)" python3-numpy \
  python3-pandas; do
  [[ ", $depends, " == *", $wanted, "* ]] || fail "Depends '$depends' lacks '$wanted'"
done
for library in libc6 libstdc++6; do
  [[ ", $depends" == *", $library (>= "* ]] || fail "Depends '$depends' lacks $library"
done
[[ $depends != *-cross* && ! $depends =~ :(amd64|arm64) ]] ||
  fail "Depends '$depends' names packages no target machine has"
[[ $(field Recommends) == "python3-dask, python3-distributed" ]] ||
  fail "Recommends '$(field Recommends)'"

# Its files, and no others: the package in Debian's dist-packages with the
# extension named for Debian's python3.11 on this architecture (no compiled
# .pyc, no copy of the module), and the documentation.
case "$architecture" in
  amd64) triplet=x86_64-linux-gnu expected_machine="Advanced Micro Devices X86-64" ;;
  arm64) triplet=aarch64-linux-gnu expected_machine="AArch64" ;;
  *) fail "unexpected Architecture '$architecture'" ;;
esac
package=usr/lib/python3/dist-packages/morvanel
extension=$package/_morvanel.cpython-311-$triplet.so
doc=usr/share/doc/python3-morvanel
root=$work/root
dpkg-deb -x "$deb" "$root"
got=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
expected=$(printf '%s\n' $package/__init__.py "$extension" $doc/changelog.gz $doc/copyright | LC_ALL=C sort)
if [[ $got != "$expected" ]]; then
  printf '%s holds:\n%s\nexpected:\n%s\n' "$(basename "$deb")" "$got" "$expected"
  exit 1
fi
[[ $(stat -c %a "$root/$extension") == 644 ]] || fail "$extension is mode $(stat -c %a "$root/$extension")"
cmp -s "$root/$doc/copyright" <(dpkg-deb --fsys-tarfile "$tool_deb" | tar -xO ./usr/share/doc/morvanel/copyright) ||
  fail "its copyright file is not the morvanel package's"
header=$(od -An -tx1 -j3 -N5 "$root/$doc/changelog.gz" | tr -d ' \n')
[[ $header == 0000000000 ]] || fail "$doc/changelog.gz keeps a name or a time in its gzip header"
[[ $(gzip -dc "$root/$doc/changelog.gz" | head -n 1) == "morvanel ($version) "* ]] ||
  fail "the changelog does not begin with version $version"
machine=$(readelf -h "$root/$extension" | sed -n 's/^ *Machine: *//p')
[[ $machine == "$expected_machine" ]] || fail "Architecture $architecture holds a $machine extension"

# Stripped, its debug information in the -dbgsym package under its build identifier.
dbgsym=$(dirname "$deb")/python3-morvanel-dbgsym_${version}_$architecture.ddeb
[[ -f $dbgsym ]] || fail "no $(basename "$dbgsym") beside it"
[[ $(dpkg-deb -f "$dbgsym" Depends) == "python3-morvanel (= $version)" ]] ||
  fail "the debug package depends on '$(dpkg-deb -f "$dbgsym" Depends)'"
if readelf -S --wide "$root/$extension" | grep -qE ' \.(symtab|debug_[a-z]+) '; then
  fail "$extension is not stripped"
fi
id=$(readelf -n "$root/$extension" | sed -n 's/^ *Build ID: *//p')
[[ -n $id ]] || fail "$extension has no build identifier"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
debug=$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
readelf -S --wide "$debug" 2>/dev/null | grep -q ' \.debug_info ' ||
  fail "the debug package lacks the extension's debug information (build id $id)"

# Unpacked with morvanel into a fresh root, it is imported from there and reads
# through that root's module.
read_in() {
  env -u EUROX_MODULE PYTHONPATH="$1/usr/lib/python3/dist-packages" "${python[@]}" -c '
import morvanel
print(morvanel.__file__)
try:
    print(morvanel.to_numeric(["1.234,56"]))
except morvanel.ModuleError as error:
    print("ModuleError:", error)'
}
fresh=$work/fresh
dpkg-deb -x "$tool_deb" "$fresh"
dpkg-deb -x "$deb" "$fresh"
got=$(read_in "$fresh")
expected="$fresh/$package/__init__.py"$'\n[1234.56]'
if [[ $got != "$expected" ]]; then
  printf 'the unpacked package wrote:\n%s\nexpected:\n%s\n' "$got" "$expected"
  exit 1
fi
got=$(read_in "$root")
[[ $got == *"ModuleError:"*"$root/usr/lib/morvanel/morvanel.so"* ]] ||
  fail "without the morvanel package it wrote: $got"
echo "$(basename "$deb"): its fields and files, stripped, unpacked with $(basename "$tool_deb") and imported"
