#!/usr/bin/env bash
# Builds with the default preset (only what changed since the last build) and
# runs every test; CI starts from an empty build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default "$@"
