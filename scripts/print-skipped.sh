#!/usr/bin/env bash
# Prints every suite and case the last ctest run in a build folder skipped,
# with the reason it gave, so that no skip goes unseen.
# Usage: scripts/print-skipped.sh build-dir
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[[ -f "$log" ]] || exit 0
awk '
  /^[A-Za-z0-9_.\/]+ skipped: / { print; next }
  /: Skipped$/ { getline reason; next }
  /^\[  SKIPPED \] [^ ]+ \(/ && reason != "" { print $4 " skipped: " reason; reason = "" }
' "$log"
