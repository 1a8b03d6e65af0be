#!/usr/bin/env bash
# Builds the module, the eurox tool and the Python package (build/default/python),
# then reads the bundled sample through them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target eurox morvanel morvanel_python
build/default/bin/eurox read examples/amounts.txt
