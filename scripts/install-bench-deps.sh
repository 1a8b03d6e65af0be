#!/usr/bin/env bash
# Installs the programs bench/report.py measures beside eurox, and nothing the build or the
# tests need: Debian's pandas, R with readr and data.table, Miller and Node; then the pinned Node
# packages of bench/peers/package.json (DuckDB, Polars) with `npm ci` into a folder of their
# own. A part that fails says so on standard error and the others still run (exit status 1).
# Usage: scripts/install-bench-deps.sh [FOLDER]   (default: build/default/bench-peers, where
# bench/report.py looks with the default build directory)
set -uo pipefail
cd "$(dirname "$0")/.."
target=${1:-build/default/bench-peers}
status=0

packages=(python3-pandas nodejs r-base-core r-cran-readr r-cran-data.table miller)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Some builds of the nodejs package bring their own npm; Debian's comes apart.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  if ! { $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"; }; then
    echo "install-bench-deps: apt-get could not install ${missing[*]}" >&2
    status=1
  fi
fi

if ! command -v npm >/dev/null; then
  echo "install-bench-deps: npm is not installed, so neither DuckDB nor Polars is" >&2
  exit 1
fi
mkdir -p "$target"
if [[ ! -d $target/node_modules ]] ||
  ! cmp -s bench/peers/package-lock.json "$target/package-lock.json"; then
  echo "npm ci (bench/peers) in $target"
  cp bench/peers/package.json bench/peers/package-lock.json "$target/"
  if ! (cd "$target" && npm ci --no-audit --no-fund --loglevel=error); then
    echo "install-bench-deps: npm ci of bench/peers/package-lock.json failed in $target" >&2
    rm -f "$target/package-lock.json"
    status=1
  fi
fi
exit $status
