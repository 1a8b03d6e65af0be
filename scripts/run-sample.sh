#!/usr/bin/env bash
# Builds the module and the eurox tool, then reads the bundled sample through them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target eurox morvanel
build/default/bin/eurox read examples/amounts.txt
