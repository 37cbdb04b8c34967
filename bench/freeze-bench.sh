#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures whether the window keeps answering during a check, and the memory the check takes: the
# real main window (bench/freeze_bench.cpp) runs one check against bench/freeze_server.py, another
# process on 127.0.0.1, while a thread posts an event to the window's thread every 10 ms. Per case:
#   longest gap      the largest delay between an event's posting and its handling (must be < 100 ms)
#   median / p95     of those delays
#   busy ms          the most processor time the window's thread used between two of the events:
#                    where the longest gap is much longer, the thread waited for a processor (a
#                    machine busy with other work) rather than working
#   peak RSS         the driver's peak resident memory (must be < 2 x body + 50 MB; for the valid
#                    page of 250 MB, read as it arrives, at most half the body + 64 MB above the
#                    idle window's)
#   box CPU %        the processor time the driver used while a limit warning stood open (from 0.5 s
#                    after it opened, when the chart has been drawn), in percent of that time (must be
#                    < 5: an open box waits for the user and does nothing)
#   OK ms            from the Enter in the limit warning to the end of the check
# Cases (see bench/freeze_server.py): a slow drip, a flood of 200 MB with and without
# Content-Length, endless bodies over the 256 MB limit (plain and chunked), a valid page of 250 MB,
# a valid page of 40000 months in the 2-D and in the 3-D chart, and a page of 40 MB that is nearly
# all one month, with a label and a figure of 20 MB each and the limit warning, in 2-D and 3-D.
# The case first-draw times the chart's first drawing instead: the window shows a year of months in
# the 2-D and in the 3-D chart, in turns, while _NET_WM_PING goes to it every 20 ms, as window
# managers send it to find a hung window. It prints the longest round trip of a ping (3-D: must be
# at most 100 ms) and the peak memory of both kinds (3-D: at most 20 MB more than 2-D).
#   bench/freeze-bench.sh [runs] [case...]     runs per case, default 3; the figures are medians
# Built in build-bench/ (Release, the preset "bench"); FREEZE_BENCH may name a driver built elsewhere.
# Runs on a private Xvfb when xvfb-run is there, else offscreen without the case first-draw (its
# pings need an X server).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [runs] [case...]" >&2; exit 2; }
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(drip flood-length flood-close endless endless-chunk page250 rows rows-3d cell cell-3d first-draw)
driver=${FREEZE_BENCH:-}
if [ -z "$driver" ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target freeze_bench -j2 >/dev/null
    driver=build-bench/freeze_bench
fi
driver=$(realpath "$driver")

work=$(mktemp -d "${TMPDIR:-/tmp}/freeze-bench.XXXXXX")
server_pid=
cleanup() {
    local status=$?
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT

echo drip >"$work/case"
python3 bench/freeze_server.py "$work/port" "$work/case" "$work/sent" &
server_pid=$!
for _ in $(seq 600); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
[ -s "$work/port" ] || { echo "the server did not start" >&2; exit 1; }
port=$(cat "$work/port")

if command -v xvfb-run >/dev/null; then
    run_window() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
else
    run_window() { QT_QPA_PLATFORM=offscreen "$@"; }
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -nE "s/.*$1=([^ ]+).*/\1/p"; }

printf '%-14s %11s %9s %9s %9s %9s %10s %10s %9s %9s %9s %s\n' case "body bytes" "gap ms" "median" "p95" \
    "busy ms" "peak MB" "limit MB" "box CPU %" "OK ms" outcome verdict
failed=0
# The chart's first drawing, 2-D and 3-D in turns so that both share the machine's noise.
first_draw() {
    command -v xvfb-run >/dev/null || { echo "first-draw: skipped, needs xvfb-run"; return; }
    : >"$work/first-2d"
    : >"$work/first-3d"
    for run in $(seq "$runs"); do
        for kind in 2d 3d; do
            home=$(mktemp -d "$work/home.XXXXXX")
            line=$(HOME=$home XDG_CONFIG_HOME=$home/.config run_window "$driver" --first-draw "$kind" 2>"$work/err" \
                | grep '^pings=' || true)
            [ -n "$line" ] || { echo "first-draw $kind run $run: no result" >&2; cat "$work/err" >&2; failed=1; continue; }
            echo "$line" >>"$work/first-$kind"
        done
    done
    echo
    printf '%-14s %12s %14s %9s %9s\n' "first drawing" "max ping ms" "median ping ms" "peak MB" drawing
    for kind in 2d 3d; do
        printf '%-14s %12s %14s %9s %9s\n' "$kind" "$(field max_ping_ms <"$work/first-$kind" | median)" \
            "$(field median_ping_ms <"$work/first-$kind" | median)" \
            "$(field peak_rss_kb <"$work/first-$kind" | median | awk '{ printf "%.1f", $1 / 1024 }')" \
            "$(field drawing <"$work/first-$kind" | sort -u | paste -sd/)"
    done
    local ping extra
    ping=$(field max_ping_ms <"$work/first-3d" | median)
    extra=$(awk -v a="$(field peak_rss_kb <"$work/first-3d" | median)" -v b="$(field peak_rss_kb <"$work/first-2d" | median)" \
        'BEGIN { printf "%.1f", (a - b) / 1024 }')
    echo "3-D first drawing: longest ping $ping ms (at most 100), $extra MB more than 2-D (at most 20)"
    if awk -v p="$ping" -v m="$extra" 'BEGIN { exit !(p <= 100 && m <= 20) }'; then
        echo "first-draw: pass"
    else
        echo "first-draw: FAIL"
        failed=1
    fi
    if [ -n "${FREEZE_BENCH_RAW:-}" ]; then
        sed 's/^/    2d /' "$work/first-2d"
        sed 's/^/    3d /' "$work/first-3d"
    fi
}
for name in "${cases[@]}"; do
    if [ "$name" = first-draw ]; then
        first_draw
        continue
    fi
    server_case=$name
    args=()
    if [[ "$name" == *-3d ]]; then
        server_case=${name%-3d}
        args=(--3d)
    fi
    echo "$server_case" >"$work/case"
    : >"$work/$name"
    for run in $(seq "$runs"); do
        : >"$work/sent"
        home=$(mktemp -d "$work/home.XXXXXX")
        line=$(HOME=$home XDG_CONFIG_HOME=$home/.config run_window "$driver" "$port" "${args[@]}" 2>"$work/err" \
            | grep '^events=' || true)
        [ -n "$line" ] || { echo "$name run $run: no result" >&2; cat "$work/err" >&2; failed=1; continue; }
        # The server counts the bytes once the connection has ended.
        for _ in $(seq 50); do
            [ -s "$work/sent" ] && break
            sleep 0.1
        done
        sent=$(awk '{ s += $2 } END { print s + 0 }' "$work/sent")
        echo "$line sent=$sent" >>"$work/$name"
    done
    [ -s "$work/$name" ] || continue
    body=$(field sent <"$work/$name" | median)
    gap=$(field max_ms <"$work/$name" | median)
    mid=$(field median_ms <"$work/$name" | median)
    p95=$(field p95_ms <"$work/$name" | median)
    busy=$(field busy_ms <"$work/$name" | median)
    peak=$(field peak_rss_kb <"$work/$name" | median | awk '{ printf "%.0f", $1 / 1024 }')
    limit=$(awk -v b="$body" 'BEGIN { printf "%.0f", 2 * b / 1048576 + 50 }')
    if [ "$name" = page250 ]; then
        idle=$(field idle_rss_kb <"$work/$name" | median)
        limit=$(awk -v b="$body" -v i="$idle" 'BEGIN { printf "%.0f", i / 1024 + b / 2 / 1048576 + 64 }')
    fi
    # -1: no limit warning was opened.
    boxcpu=$(field box_cpu_pct <"$work/$name" | median | awk '{ print ($1 < 0) ? "-" : $1 }')
    ok=$(field ok_ms <"$work/$name" | median | awk '{ print ($1 < 0) ? "-" : $1 }')
    outcomes=$(field outcome <"$work/$name" | sort -u | paste -sd/)
    verdict=$(awk -v g="$gap" -v p="$peak" -v l="$limit" -v c="$boxcpu" \
        'BEGIN { print (g < 100 && p < l && (c == "-" || c < 5)) ? "pass" : "FAIL" }')
    [ "$verdict" = pass ] || failed=1
    printf '%-14s %11s %9s %9s %9s %9s %10s %10s %9s %9s %9s %s\n' "$name" "$body" "$gap" "$mid" "$p95" "$busy" \
        "$peak" "$limit" "$boxcpu" "$ok" "$outcomes" "$verdict"
    if [ -n "${FREEZE_BENCH_RAW:-}" ]; then
        sed 's/^/    /' "$work/$name"
    fi
done
exit $failed
