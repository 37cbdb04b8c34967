#!/usr/bin/env bash
# Sets up what is missing, builds Pegelwart with its tests and runs the whole suite.
#   scripts/test.sh              warnings as errors, all tests (build-test/)
#   scripts/test.sh --sanitize   the same under AddressSanitizer and UBSan (build-asan/)
# The folders and their flags are the presets in CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh --test
preset=test
if [ "${1:-}" = "--sanitize" ]; then
    preset=asan
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
scripts/check-layering.sh
ctest --preset "$preset" -j "$(nproc)"
