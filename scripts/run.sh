#!/usr/bin/env bash
# Sets up what is missing, builds Pegelwart and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build --target pegelwart
exec build/pegelwart "$@"
