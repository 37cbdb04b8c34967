#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the statistics page parser on pages no host writes but a broken or hostile server might
# send (parse_bench pathological: "<" without ">", ">" without "<", one enormous row, millions of
# cells, deep nesting, one huge tag, near misses of the end tags, a table that never ends), each at
# several sizes, and checks that the time per MB stays flat:
#   bench/parse-pathological.sh [runs] [megabytes...]   default 5 runs at 1, 4 and 16 MB
# Prints the median processor time of the parse alone per page and per MB; fails when the time per
# MB at the largest size is more than 1.5 times that at the smallest for any kind (with a floor of
# 1 ms per MB, below which the figures are mostly noise). The driver is built as in parse-bench.sh.
# Each page is parsed twice more than the runs and the first two are left out: they take fresh
# memory from the kernel, whose page faults on a virtual machine cost more than the parse itself.
# So that later runs reuse that memory, glibc keeps what is freed (GLIBC_TUNABLES below); otherwise
# the buffers of pages above 8 MB come from mmap again in every run and the figures show the kernel.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
[ $# -gt 0 ] && shift
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1 4 16)
driver=${PARSE_BENCH:-}
if [ -z "$driver" ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target parse_bench -j2 >/dev/null
    driver=build-bench/bench/parse_bench
fi
kinds=(opens closes row cells nesting tag endtags unclosed)

work=$(mktemp -d "${TMPDIR:-/tmp}/parse-pathological.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { # numbers on stdin
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-10s' kind
for size in "${sizes[@]}"; do printf '%18s' "$size MB: ms  ms/MB"; done
printf '%10s  %s\n' ratio rows
failed=0
for kind in "${kinds[@]}"; do
    printf '%-10s' "$kind"
    first="" last="" rows=""
    for size in "${sizes[@]}"; do
        "$driver" pathological "$kind" "$size" "$work/page.html" >/dev/null
        GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4294967296 \
            "$driver" parse "$work/page.html" $((runs + 2)) | tail -n +3 >"$work/runs"
        cpu=$(sed -E 's/.*cpu_ms=([0-9.]+).*/\1/' "$work/runs" | median)
        rows=$(sed -E 's/.*rows=(-?[0-9]+).*/\1/' "$work/runs" | tail -n 1)
        per=$(awk -v c="$cpu" -v s="$size" 'BEGIN { printf "%.2f", c / s }')
        [ -z "$first" ] && first=$per
        last=$per
        printf '%10.1f %7s' "$cpu" "$per"
    done
    ratio=$(awk -v a="$last" -v b="$first" 'BEGIN { b = b < 1 ? 1 : b; a = a < 1 ? 1 : a; printf "%.2f", a / b }')
    printf '%10s  %s\n' "$ratio" "$rows"
    awk -v r="$ratio" 'BEGIN { exit !(r > 1.5) }' && failed=1
done
if [ "$failed" = 1 ]; then
    echo "FAIL: the time per MB grows with the page"
    exit 1
fi
echo "PASS: the time per MB stays flat"
