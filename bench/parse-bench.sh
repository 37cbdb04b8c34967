#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the statistics page parser against xmllint on synthetic statistics pages of 10 MB and
# 100 MB (about a million months), side by side in one run, and checks the two ratios:
#   xmllint / parser at 100 MB   at least 10
#   parser 100 MB / parser 10 MB at most 11
#   bench/parse-bench.sh [runs]       runs of xmllint, default 5; the parser runs three times as often
# The driver is built in build-bench/ (Release, the preset "bench" of CMakePresets.json); PARSE_BENCH
# may name one built elsewhere.
# Verdicts use processor time, since on a machine shared with other work the wall clock also counts
# the waits for a processor; the wall-clock figures are printed beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
driver=${PARSE_BENCH:-}
if [ -z "$driver" ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target parse_bench -j2 >/dev/null
    driver=build-bench/bench/parse_bench
fi
command -v xmllint >/dev/null || { echo "xmllint is missing (Debian: libxml2-utils)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/parse-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Label and figure of every data row of the first table.
xpath='(//table)[1]/tr[position()>2]/td[position()<=2]/text()'

for size in 10 100; do
    echo "page of $size MB: $("$driver" generate "$size" "$work/page$size.html")"
done

# Both read the same cells: compare the labels of the 10 MB page (the parser's in lower case with
# the page's indentation, oldest month first).
"$driver" print "$work/page10.html" | awk 'NR % 2 == 1 { sub(/^ +/, ""); print }' >"$work/labels-parser"
xmllint --html --xpath "$xpath" "$work/page10.html" 2>/dev/null | awk 'NR % 2 == 1 { print tolower($0) }' | tac \
    >"$work/labels-xmllint"
cmp -s "$work/labels-parser" "$work/labels-xmllint" || { echo "parser and xmllint read different labels" >&2; exit 1; }
echo "both read the same $(wc -l <"$work/labels-parser") labels of the 10 MB page"

# One measurement: appends "wall cpu" in milliseconds to $work/<name>.
measure_xmllint() { # name size
    /usr/bin/time -f '%e %U %S' -o "$work/time" xmllint --html --xpath "$xpath" "$work/page$2.html" \
        >/dev/null 2>"$work/xmllint.err"
    awk '{ printf "%.1f %.1f\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time" >>"$work/$1"
}
measure_parser() { # name size: the parse alone, and the whole process with reading the file
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$driver" parse "$work/page$2.html" \
        | sed -E 's/wall_ms=([0-9.]+) cpu_ms=([0-9.]+).*/\1 \2/' >>"$work/$1"
    awk '{ printf "%.1f %.1f\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time" >>"$work/$1-process"
}
median() { # file column
    awk -v c="$2" '{ print $c }' "$1" | sort -g \
        | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
best() { # file column
    awk -v c="$2" '{ print $c }' "$1" | sort -g | head -n 1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

for run in $(seq "$runs"); do
    echo "run $run of $runs"
    for _ in 1 2 3; do
        measure_parser parser10 10
        measure_parser parser100 100
    done
    measure_xmllint xmllint10 10
    measure_xmllint xmllint100 100
done

echo
echo "parser: the parse alone; parser-process: the whole driver, reading the file included"
printf '%-20s %6s %12s %12s %12s\n' "" "runs" "median wall" "median cpu" "best cpu"
for name in parser10 parser100 parser10-process parser100-process xmllint10 xmllint100; do
    printf '%-20s %6s %12s %12s %12s\n' "$name" "$(wc -l <"$work/$name")" "$(median "$work/$name" 1)" \
        "$(median "$work/$name" 2)" "$(best "$work/$name" 2)"
done

speed_cpu=$(ratio "$(median "$work/xmllint100" 2)" "$(median "$work/parser100" 2)")
speed_wall=$(ratio "$(median "$work/xmllint100" 1)" "$(median "$work/parser100" 1)")
scale_cpu=$(ratio "$(median "$work/parser100" 2)" "$(median "$work/parser10" 2)")
scale_wall=$(ratio "$(median "$work/parser100" 1)" "$(median "$work/parser10" 1)")
process_cpu=$(ratio "$(median "$work/xmllint100" 2)" "$(median "$work/parser100-process" 2)")
echo
echo "xmllint / parser at 100 MB:   cpu $speed_cpu, wall $speed_wall (must be at least 10);" \
    "whole processes: cpu $process_cpu"
echo "parser 100 MB / 10 MB:        cpu $scale_cpu, wall $scale_wall (must be at most 11)"
ok=$(awk -v s="$speed_cpu" -v l="$scale_cpu" 'BEGIN { print (s >= 10 && l <= 11) ? 1 : 0 }')
if [ "$ok" = 1 ]; then
    echo "PASS"
else
    echo "FAIL"
    exit 1
fi
