#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up what is missing, checks the format and the layering, builds Pegelwart with its tests and
# runs the whole suite; then builds the tests that need no window once more under AddressSanitizer
# and UBSan and runs them there. The benchmarks and the fuzz targets are built too, so that a moved
# file or a renamed function cannot break them unseen; each fuzz target reads its seeds once.
#   scripts/test.sh              all of that: warnings as errors (build-test/), then the logic
#                                tests under the sanitizers (build-asan/, only what they need),
#                                then the release build with the benchmarks (build-bench/, which the
#                                install tests package) and the fuzz targets (build-fuzz/)
#   scripts/test.sh --sanitize   the whole suite under the sanitizers instead (build-asan/)
# The folders and their flags are the presets in CMakePresets.json. SKIP_FORMAT_CHECK=1 leaves out
# the format check, for a local run while files are being reformatted; .ci/run always checks.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize_all=0
case "${1:-}" in
    "") ;;
    --sanitize) sanitize_all=1 ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
jobs=$(nproc)
# Each step's end, with the time so far, so that a slow step stands out in CI's log.
step() { echo "test.sh: $* (${SECONDS} s)" >&2; }

scripts/setup-deps.sh --test
if [ "${SKIP_FORMAT_CHECK:-0}" = 1 ]; then
    echo "format check skipped (SKIP_FORMAT_CHECK=1)" >&2
else
    scripts/check-format.sh
fi
scripts/check-layering.sh
step "packages, format and layering checked"

if [ "$sanitize_all" = 1 ]; then
    cmake --preset asan >/dev/null
    cmake --build --preset asan
    ctest --preset asan -j "$jobs"
    exit
fi

cmake --preset test >/dev/null
cmake --build --preset test
step "test build done"
# The benchmarks are built, not run (bench/*.sh take their own time), in the release build that the
# install tests install and package; the fuzz targets too (scripts/fuzz.sh fuzzes).
cmake --preset bench >/dev/null
cmake --build --preset bench
step "release build with the benchmarks done"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
step "fuzz build done"
# Each fuzz target reads its seeds once (seconds, no fuzzing): an input that once found a fault
# stays among them, so the fault cannot come back unseen.
for target in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    "$target" "fuzz/corpus/$name"/* >"build-fuzz/$name-seeds.log" 2>&1 \
        || { cat "build-fuzz/$name-seeds.log" >&2; echo "fuzz target $name fails on a seed" >&2; exit 1; }
done
step "every fuzz target read its seeds"
ctest --preset test -j "$jobs"
step "tests passed"

# Under the sanitizers only the tests labelled "logic" run, and only their programs are built, which
# keeps CI well within its time; --sanitize runs the widget tests under them too.
cmake --preset asan >/dev/null
cmake --build --preset asan-logic
ctest --preset asan-logic -j "$jobs"
step "logic tests passed under the sanitizers"
