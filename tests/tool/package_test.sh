#!/usr/bin/env bash
# A Debian package holds a working tool and is laid out as Debian wants it:
# made by cpack from the build (or given, made already), its control fields
# and files are checked, its binaries must be stripped with their debug
# information in the -dbgsym package beside it, and it is unpacked with dpkg-deb
# into a temporary root and run from there, where the tool must find its module
# beside it, and to read gzip and zstd input where it links zlib and libzstd. A
# package for another machine runs under the emulator given last.
# Usage: package_test.sh CPACK CPACK_CONFIG [EMULATOR...]
#        package_test.sh --deb PACKAGE.deb [EMULATOR...]
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $1 == --deb ]]; then
  deb=$2
else
  if ! "$1" -G DEB --config "$2" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
  fi
  debs=("$work"/out/morvanel_*.deb)
  deb=${debs[0]}
fi
shift 2
emulator=("$@")
fail() {
  printf '%s: %s\n' "$(basename "$deb")" "$*"
  exit 1
}
field() { dpkg-deb -f "$deb" "$1"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
doc=usr/share/doc/morvanel
for file in usr/bin/eurox usr/lib/morvanel/morvanel.so usr/share/man/man1/eurox.1.gz \
  usr/share/bash-completion/completions/eurox \
  $doc/copyright $doc/changelog.gz $doc/format.md $doc/README.md; do
  [[ -f $root/$file ]] || fail "lacks $file"
done

# Compressed as Debian wants: gzip without a name or a time in its header.
for file in usr/share/man/man1/eurox.1.gz $doc/changelog.gz; do
  gzip -t "$root/$file" || fail "$file is no gzip file"
  header=$(od -An -tx1 -j3 -N5 "$root/$file" | tr -d ' \n')
  [[ $header == 0000000000 ]] || fail "$file keeps a name or a time in its gzip header"
done
[[ $(head -n 1 "$root/$doc/copyright") == \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file is not in the machine-readable format"

# The control fields: the version the changelog names, the architecture the
# binaries are built for, and the libraries they link as Depends.
version=$(field Version)
changelog_top=$(gzip -dc "$root/$doc/changelog.gz" | head -n 1)
[[ $changelog_top == "morvanel ($version) "* ]] ||
  fail "the changelog begins with '$changelog_top', not with version $version"
[[ $(field Package) == morvanel ]] || fail "Package is '$(field Package)'"
[[ $(field Section) == utils && $(field Priority) == optional ]] ||
  fail "Section '$(field Section)', Priority '$(field Priority)'"
contact='^[^<]+ <[^@>]+@[^@>]+>$'
[[ $(field Maintainer) =~ $contact ]] || fail "Maintainer is '$(field Maintainer)'"
(($(field Description | wc -l) > 2)) || fail "the description has no extended part"
machine=$(readelf -h "$root/usr/bin/eurox" | sed -n 's/^ *Machine: *//p')
case "$(field Architecture)" in
  amd64) expected_machine="Advanced Micro Devices X86-64" ;;
  arm64) expected_machine="AArch64" ;;
  *) fail "unexpected Architecture '$(field Architecture)'" ;;
esac
[[ $machine == "$expected_machine" ]] || fail "Architecture $(field Architecture) holds $machine binaries"
depends=$(field Depends)
c_library='(^|, )libc6 \(>= [0-9.]+\)(,|$)'
cxx_library='(^|, )libstdc\+\+6 \(>= [0-9.]+\)(,|$)'
[[ $depends =~ $c_library && $depends =~ $cxx_library ]] ||
  fail "Depends '$depends' lacks the C and C++ libraries"
[[ $depends != *-cross* && ! $depends =~ :(amd64|arm64) ]] ||
  fail "Depends '$depends' names packages no target machine has"
# The tool decompresses gzip and zstd input through zlib and libzstd, when it
# links them (every build but one configured without): their packages too.
needed=$(readelf -d "$root/usr/bin/eurox" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
decompresses=false
if grep -qx 'libz[.]so[.]1' <<<"$needed"; then
  grep -qx 'libzstd[.]so[.]1' <<<"$needed" || fail "eurox links zlib but not libzstd"
  for package in zlib1g libzstd1; do
    named="(^|, )$package( \\(|,|$)"
    [[ $depends =~ $named ]] || fail "Depends '$depends' lacks $package"
  done
  decompresses=true
fi

# Stripped binaries, their debug information in the -dbgsym package under
# their build identifiers.
dbgsym=$(dirname "$deb")/morvanel-dbgsym_${version}_$(field Architecture).ddeb
[[ -f $dbgsym ]] || fail "no $(basename "$dbgsym") beside it"
[[ $(dpkg-deb -f "$dbgsym" Depends) == "morvanel (= $version)" ]] ||
  fail "the debug package depends on '$(dpkg-deb -f "$dbgsym" Depends)'"
dpkg-deb -x "$dbgsym" "$work/dbgsym"
for file in usr/bin/eurox usr/lib/morvanel/morvanel.so; do
  if readelf -S --wide "$root/$file" | grep -qE ' \.(symtab|debug_[a-z]+) '; then
    fail "$file is not stripped"
  fi
  id=$(readelf -n "$root/$file" | sed -n 's/^ *Build ID: *//p')
  [[ -n $id ]] || fail "$file has no build identifier"
  debug=$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [[ -f $debug ]] || fail "the debug package lacks $file's debug information (build id $id)"
  readelf -S --wide "$debug" 2>/dev/null | grep -q ' \.debug_info ' || fail "$debug holds no debug information"
done

# The unpacked tool runs, finds its module in ../lib/morvanel/ and names its version.
got=$(printf '€1.234,56\n(99,95)\n100.000.000,00\n' |
  env -u EUROX_MODULE "${emulator[@]}" "$root/usr/bin/eurox" read --quiet)
expected=$'1234.56\n-99.95\n100000000'
if [[ $got != "$expected" ]]; then
  printf 'the unpacked tool wrote:\n%s\nexpected:\n%s\n' "$got" "$expected"
  exit 1
fi
if $decompresses; then
  printf '1,5\n(2)\n' | gzip -9n >"$work/lines.gz"
  printf '3,25\n' | zstd -q >"$work/lines.zst"
  got=$(env -u EUROX_MODULE "${emulator[@]}" "$root/usr/bin/eurox" read --quiet \
    "$work/lines.gz" "$work/lines.zst")
  [[ $got == $'1.5\n-2\n3.25' ]] || fail "the unpacked tool read gzip and zstd input as '$got'"
fi
tool_version=$("${emulator[@]}" "$root/usr/bin/eurox" --version | head -n 1)
[[ $tool_version == *" $version" ]] || fail "the tool says '$tool_version', the package is $version"
