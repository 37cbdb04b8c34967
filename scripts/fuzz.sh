#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ (the preset "fuzz": clang, ASan and UBSan) and runs each for
# a fixed time, then prints one line per target: seconds, executions, executions per second, final
# coverage and findings (crash, leak, timeout and out-of-memory files).
#   scripts/fuzz.sh [-j jobs] [seconds-per-target] [target...]
# Default: every target, 600 s each, one at a time (FUZZ_JOBS sets the default of -j). Each target
# works on a copy of its seeds in build-fuzz/corpus/<target>/ (kept between runs), writes its
# findings to build-fuzz/findings/<target>/ and its log to FUZZ_LOG_DIR (default build-fuzz/logs).
# The fuzzers run under nice 19, so other work on the machine goes first. The exit status is 1 when
# something was found.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${FUZZ_JOBS:-1}
if [ "${1:-}" = "-j" ]; then
    jobs=$2
    shift 2
fi
seconds=${1:-600}
[ $# -gt 0 ] && shift
all_targets=(page htmlsplit pagetext storedtext placeholders numbers proxyinput inifile requesturl checkcommand)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
    [ -f "fuzz/${target}_fuzz.cpp" ] || { echo "unknown target: $target (known: ${all_targets[*]})" >&2; exit 2; }
done

# Longest input per target: pages need room for a table; everything else stays short and fast.
max_len() {
    case "$1" in
    page | htmlsplit | pagetext) echo 16384 ;;
    inifile) echo 8192 ;;
    *) echo 4096 ;;
    esac
}

CXX=${CXX:-clang++} cmake --preset fuzz >/dev/null
nice -n 19 cmake --build --preset fuzz -j2 --target "${targets[@]/%/_fuzz}" >/dev/null

logs=${FUZZ_LOG_DIR:-build-fuzz/logs}
mkdir -p "$logs"

run_target() { # target
    local target=$1
    local corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
    mkdir -p "$corpus" "$findings"
    cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
    local options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
        -max_len="$(max_len "$target")" -artifact_prefix="$findings/")
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    touch "$logs/$target.start"
    local start=$SECONDS
    nice -n 19 "build-fuzz/fuzz/${target}_fuzz" "${options[@]}" "$corpus" >"$logs/$target.log" 2>&1 || true
    echo $((SECONDS - start)) >"$logs/$target.seconds"
}

echo "fuzzing ${targets[*]} for $seconds s each, $jobs at a time; logs in $logs"
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
wait

found=0
printf '\n%-14s %8s %14s %10s %10s  %s\n' target seconds executions exec/s coverage findings
for target in "${targets[@]}"; do
    log=$logs/$target.log
    executions=$(awk '/^stat::number_of_executed_units:/ { v = $2 } END { print v }' "$log")
    speed=$(awk '/^stat::average_exec_per_sec:/ { v = $2 } END { print v }' "$log")
    elapsed=$(cat "$logs/$target.seconds")
    coverage=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "cov:") v = $(i + 1) } END { print v }' "$log")
    files=$(find "build-fuzz/findings/$target" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) -newer "$logs/$target.start" 2>/dev/null | sort | tr '\n' ' ' || true)
    [ -n "$files" ] && found=1
    printf '%-14s %8s %14s %10s %10s  %s\n' "$target" "${elapsed:--}" "${executions:--}" "${speed:--}" \
        "${coverage:--}" "${files:-none}"
done
exit "$found"
