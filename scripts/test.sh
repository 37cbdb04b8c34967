#!/usr/bin/env bash
# Sets up what is missing, builds Pegelwart with its tests and runs the whole suite.
#   scripts/test.sh              warnings as errors, all tests
#   scripts/test.sh --sanitize   the same under AddressSanitizer and UBSan (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh --test
dir=build-test
flags=(-DPEGELWART_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    flags+=(-DPEGELWART_SANITIZE=ON)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${flags[@]}" >/dev/null
cmake --build "$dir"
scripts/check-layering.sh
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
