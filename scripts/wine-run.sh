#!/usr/bin/env bash
# Runs a Windows program under Wine as CI needs it: no display, no console
# input (unless --keep-stdin: a program that reads its standard input gets the
# caller's), no debug chatter. The caller owns WINEPREFIX (scripts/wine-prefix.sh
# makes a temporary one and shuts its wineserver down afterwards).
# Usage: scripts/wine-run.sh [--keep-stdin] PROGRAM [ARGUMENT...]
set -euo pipefail
keep_stdin=false
if [[ ${1:-} == --keep-stdin ]]; then
  keep_stdin=true
  shift
fi
: "${WINEPREFIX:?WINEPREFIX must name a folder of its own}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# Keep Wine from offering to install Mono or Gecko into a new prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY WAYLAND_DISPLAY
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
if $keep_stdin; then
  exec "$wine" "$@"
fi
exec "$wine" "$@" </dev/null
