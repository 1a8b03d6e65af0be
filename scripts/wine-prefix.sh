# A Wine prefix of a run's own, for scripts that run Windows programs
# (sourced: scripts/test-windows.sh, scripts/build-packages.sh). Its
# wineserver must not outlive the run, or CI waits for it.
#   start_wine_prefix   makes the prefix, exports WINEPREFIX, sets it up
#   stop_wine_prefix    shuts its wineserver down and removes it
start_wine_prefix() {
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/morvanel-wine.XXXXXX")"
  export WINEPREFIX
  # Creating the prefix takes seconds; done once here, before programs run in
  # parallel.
  "$root/scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
}

stop_wine_prefix() {
  [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]] || return 0
  local wineserver
  wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  unset WINEPREFIX
}
