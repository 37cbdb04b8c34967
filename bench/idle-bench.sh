#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Counts how often Pegelwart wakes up while it waits in the tray with nothing to do: the context
# switches of all its threads over a stretch of idle time, per minute, as the kernel counts them in
# /proc/<pid>/task/*/status. A program that only waits for events switches close to never.
#   bench/idle-bench.sh [seconds] [rounds] [program ...]
# seconds: length of each measurement (default 60); rounds: measurements per program (default 3);
# programs: the builds to compare (default build-bench/pegelwart, built with the preset "bench").
# Several programs take turns round by round, so that they share the noise of a busy machine; the
# report gives each program's median and, from the second program on, its ratio to the first.
# Threads that end during a measurement (Qt's idle pool threads do after 30 s) leave the count with
# what they did; they are not its subject, since only the window's thread runs the timer.
#
# Every round starts the program afresh on a private Xvfb with an XEmbed tray host (trayer), in an
# empty temporary home (German locale, no session bus), so it reads no stored settings and shows its
# window; "&Ausblenden" (Alt+A) then hides it to the tray, and after three seconds to settle the
# count runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
rounds=${2:-3}
shift $(($# > 2 ? 2 : $#))
[[ "$seconds" =~ ^[1-9][0-9]*$ && "$rounds" =~ ^[1-9][0-9]*$ ]] || {
    echo "usage: $0 [seconds] [rounds] [program ...]" >&2
    exit 2
}
programs=("$@")
if [ ${#programs[@]} = 0 ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target pegelwart -j2 >/dev/null
    programs=(build-bench/pegelwart)
fi
for tool in Xvfb trayer xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup-deps.sh --test)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/idle-bench.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
    >"$work/trayer.log" 2>&1 &
pids+=($!)
sleep 0.5

# Context switches, voluntary plus involuntary, of each thread of process $1: "tid count" lines.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v tid="${task##*/}" '/^(non)?voluntary_ctxt_switches:/ { sum += $2 } END { print tid, sum + 0 }' \
            "$task/status" 2>/dev/null || true
    done
}

# The switches between two readings ($1, $2), thread by thread: a thread that has ended since the
# first reading takes its count with it, so only the threads alive at the end are summed, each from
# its first reading or from 0 when it is new.
difference() {
    awk 'NR == FNR { start[$1] = $2; next } { sum += $2 - start[$1] } END { print sum + 0 }' \
        <(printf '%s\n' "$1") <(printf '%s\n' "$2")
}

# One round of program $1: prints its context switches per minute.
measure() {
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -p "$home/.config" "$home/.cache"
    mkdir -m 700 "$home/run"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" \
        DBUS_SESSION_BUS_ADDRESS="disabled:" LANG=de_DE.UTF-8 LANGUAGE=de "$1" >"$home/log" 2>&1 &
    local pid=$!
    local window
    window=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Pegelwart$' | head -n 1)
    # The button "&Ausblenden" as designed: at 6480,4260 twips, 1635 by 375 twips (15 twips a pixel).
    xdotool mousemove --window "$window" 486 296 click 1
    for _ in $(seq 50); do
        xdotool search --all --onlyvisible --pid "$pid" --name '^Pegelwart$' >/dev/null 2>&1 || break
        sleep 0.1
    done
    if xdotool search --all --onlyvisible --pid "$pid" --name '^Pegelwart$' >/dev/null 2>&1; then
        echo "the window did not hide" >&2
        kill "$pid"
        exit 1
    fi
    sleep 3
    local before after
    before=$(switches "$pid")
    sleep "$seconds"
    after=$(switches "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(($(difference "$before" "$after") * 60 / seconds))
}

declare -A results
for round in $(seq "$rounds"); do
    for program in "${programs[@]}"; do
        results[$program]+="$(measure "$(realpath "$program")") "
    done
done

first=
printf '%-40s %-24s %s\n' "program" "switches/min, by round" "median"
for program in "${programs[@]}"; do
    median=$(tr ' ' '\n' <<<"${results[$program]}" | grep . | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    ratio=
    if [ -z "$first" ]; then
        first=$median
    elif [ "$first" != 0 ]; then
        ratio=$(awk -v a="$median" -v b="$first" 'BEGIN { printf "  (%.3f of the first)", a / b }')
    fi
    printf '%-40s %-24s %s%s\n' "$program" "${results[$program]}" "$median" "$ratio"
done
