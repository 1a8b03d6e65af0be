#!/usr/bin/env bash
# Runs a Windows program under Wine as CI needs it: no display, no console
# input, no debug chatter. The caller owns WINEPREFIX (scripts/test-windows.sh
# makes a temporary one and shuts its wineserver down afterwards).
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name a folder of its own}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# Keep Wine from offering to install Mono or Gecko into a new prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY WAYLAND_DISPLAY
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
exec "$wine" "$@" </dev/null
