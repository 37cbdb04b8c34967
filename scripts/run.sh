#!/usr/bin/env bash
# Sets up what is missing, builds Pegelwart and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset run >/dev/null
cmake --build --preset run
exec build/pegelwart "$@"
