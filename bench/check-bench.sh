#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the check as a monitoring engine runs it: a whole process that makes one request and
# reads the page, side by side in one run with curl fetching the same page, on nginx at 127.0.0.1.
# The contenders take turns within each run; the figures are medians of wall time and peak memory.
#   the sample page:       check_pegelwart against check_floor's "get"    (target: at most 1.3 times)
#                          check_pegelwart against curl to /dev/null      (target: at most 1.5 times)
#                          pegelwart --check beside them                  (no target)
#   1 million rows (~104 MB): --check against curl alone, the transfer    (no bound: what reading adds)
#                          --check against curl | xmllint --html --xpath  (bound: at least 10 times faster)
#                          peak memory of --check                         (bound: half the page + 40 MB)
# Beside them runs bench/fetch_reference.cpp, the same GET by a program of QtCore and QtNetwork
# alone: what the check costs beyond it is start-up and reading, what it costs below it is Qt's.
# And bench/check_floor.cpp, step by step, all that the check of the million rows does besides
# reading the table: that GET, one look at every byte, the months kept, their lines written. Its
# last step shows how much of the bound is left for reading. It is linked as check_pegelwart is
# (QtCore, QtNetwork, QtDBus), so that its "get" of the sample page is the yardstick of what the
# plugin's own work costs.
#   bench/check-bench.sh [runs]     runs of each command, default 5 (the xmllint pipeline 3 at most,
#                                   the sample page ten times as many, since it takes milliseconds)
# Built in build-release/ (the preset "release"); PEGELWART and CHECK_PEGELWART may name programs
# built elsewhere, and PEGELWART_BEFORE an earlier build that then takes its turns in the same run
# ("before").
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [runs]" >&2; exit 2; }
program=${PEGELWART:-}
cmake --preset release >/dev/null
cmake --build build-release --target pegelwart check_pegelwart parse_bench fetch_reference check_floor -j2 >/dev/null
program=$(realpath "${program:-build-release/pegelwart}")
plugin=$(realpath "${CHECK_PEGELWART:-build-release/check_pegelwart}")
before=${PEGELWART_BEFORE:+$(realpath "$PEGELWART_BEFORE")}
driver=build-release/bench/parse_bench
reference=build-release/bench/fetch_reference
floor=build-release/bench/check_floor
for tool in nginx curl xmllint; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "$tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/check-bench.XXXXXX")
nginx_pid=
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/small/logs" "$work/large/logs" "$work/tmp"
cp tests/data/traffic.html "$work/small/logs/traffic.html"
echo "large page: $("$driver" generate-rows 1000000 "$work/large/logs/traffic.html")"
large_bytes=$(stat -c %s "$work/large/logs/traffic.html")
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
small_port=$(free_port)
large_port=$(free_port)
# Root would hand the requests to an unprivileged worker that cannot read this folder.
user_line=
[ "$(id -u)" = 0 ] && user_line="user root;"
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
$user_line
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
    uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
    server { listen 127.0.0.1:$small_port; root $work/small; }
    server { listen 127.0.0.1:$large_port; root $work/large; }
}
CONF
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 50); do
    curl -sf -o /dev/null "http://127.0.0.1:$large_port/logs/traffic.html" && break
    sleep 0.1
done

touch "$work/empty.ini"
export PEGELWART_PASSWORD=bench
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
xpath='(//table)[1]/tr[position()>2]/td[position()<=2]/text()'
plugin_args() { # port
    echo --ini "$work/empty.ini" --domain "127.0.0.1:$1" --login bench --limit 100000000 --timeout 120
}
check_args() { # port
    echo --check $(plugin_args "$1")
}

# One measurement: appends "wall_ms peak_rss_kb" to $work/<name>. The wall time is taken around
# time(1), whose own figure has only ten milliseconds' resolution; time(1) costs every contender the same.
measure() { # name command...
    local name=$1 start end
    shift
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    # time's last line holds the figure (a line before it may report the exit status).
    echo "$(( (end - start) / 1000 )) $(tail -n 1 "$work/time")" | awk '{ printf "%.1f %d\n", $1 / 1000, $2 }' \
        >>"$work/$name"
}
median() { # file column
    awk -v c="$2" '{ print $c }' "$1" | sort -g \
        | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The check reads the page it is measured on: its first line must carry the figures.
"$program" $(check_args "$large_port") >"$work/first-check" || true
head -n 1 "$work/first-check" | grep -q '^TRAFFIC OK' || { echo "--check did not read the large page" >&2; exit 1; }
"$plugin" $(plugin_args "$small_port") >"$work/first-plugin" || true
head -n 1 "$work/first-plugin" | grep -q '^TRAFFIC OK' || { echo "check_pegelwart did not read the page" >&2; exit 1; }

for run in $(seq "$runs"); do
    echo "run $run of $runs"
    for _ in $(seq 10); do
        measure plugin-small "$plugin" $(plugin_args "$small_port")
        measure check-small "$program" $(check_args "$small_port")
        [ -n "$before" ] && measure before-small "$before" $(check_args "$small_port")
        measure curl-small curl -s -o /dev/null "http://127.0.0.1:$small_port/logs/traffic.html"
        measure qt-small "$reference" "http://127.0.0.1:$small_port/logs/traffic.html"
        measure floor-small "$floor" "http://127.0.0.1:$small_port/logs/traffic.html" 0 get
    done
    measure check-large "$program" $(check_args "$large_port")
    [ -n "$before" ] && measure before-large "$before" $(check_args "$large_port")
    measure curl-large curl -s -o /dev/null "http://127.0.0.1:$large_port/logs/traffic.html"
    measure qt-large "$reference" "http://127.0.0.1:$large_port/logs/traffic.html"
    for step in get scan store write; do
        measure "floor-$step" "$floor" "http://127.0.0.1:$large_port/logs/traffic.html" 1000000 "$step"
    done
    if [ "$run" -le 3 ]; then
        measure xmllint-large bash -c "curl -s http://127.0.0.1:$large_port/logs/traffic.html \
            | xmllint --html --xpath '$xpath' - >/dev/null 2>&1"
    fi
done

echo
printf '%-16s %6s %14s %16s\n' "" "runs" "median wall ms" "median peak KB"
names="plugin-small check-small curl-small qt-small floor-small check-large curl-large qt-large floor-get floor-scan floor-store floor-write"
names="$names xmllint-large"
[ -n "$before" ] && names="before-small $names before-large"
for name in $names; do
    printf '%-16s %6s %14s %16s\n' "$name" "$(wc -l <"$work/$name")" "$(median "$work/$name" 1)" \
        "$(median "$work/$name" 2)"
done
plugin_floor=$(ratio "$(median "$work/plugin-small" 1)" "$(median "$work/floor-small" 1)")
plugin_curl=$(ratio "$(median "$work/plugin-small" 1)" "$(median "$work/curl-small" 1)")
small=$(ratio "$(median "$work/check-small" 1)" "$(median "$work/curl-small" 1)")
pipeline=$(ratio "$(median "$work/xmllint-large" 1)" "$(median "$work/check-large" 1)")
transfer=$(ratio "$(median "$work/check-large" 1)" "$(median "$work/curl-large" 1)")
# The memory bound in KB: half the page and 40 MB.
bound=$((large_bytes / 2048 + 40 * 1024))
memory=$(ratio "$(median "$work/check-large" 2)" "$bound")
echo
echo "sample page, check_pegelwart / floor get:     $plugin_floor (target at most 1.3)"
echo "sample page, check_pegelwart / curl:          $plugin_curl (target at most 1.5)"
echo "sample page, pegelwart --check / curl:        $small (no target)"
echo "1 M rows, --check / curl alone:               $transfer (no bound)"
echo "1 M rows, curl|xmllint / --check:             $pipeline (bound at least 10)"
echo "1 M rows, peak of --check / (half page+40MB): $memory (bound at most 1; $bound KB)"
echo "sample page, Qt's GET alone / curl:           $(ratio "$(median "$work/qt-small" 1)" "$(median "$work/curl-small" 1)")"
echo "1 M rows, Qt's GET alone / curl:              $(ratio "$(median "$work/qt-large" 1)" "$(median "$work/curl-large" 1)")"
for step in get scan store write; do
    printf '1 M rows, floor up to %-5s / curl:           %s\n' "$step" \
        "$(ratio "$(median "$work/floor-$step" 1)" "$(median "$work/curl-large" 1)")"
done
echo "1 M rows, ms left for reading in the bound:   $(awk -v x="$(median "$work/xmllint-large" 1)" \
    -v f="$(median "$work/floor-write" 1)" 'BEGIN { printf "%.1f", x / 10 - f }')"
if [ -n "$before" ]; then
    echo "before: sample page, --check / curl:          $(ratio "$(median "$work/before-small" 1)" "$(median "$work/curl-small" 1)")"
    echo "before: 1 M rows, --check / curl alone:       $(ratio "$(median "$work/before-large" 1)" "$(median "$work/curl-large" 1)")"
    echo "before: 1 M rows, curl|xmllint / --check:     $(ratio "$(median "$work/xmllint-large" 1)" "$(median "$work/before-large" 1)")"
    echo "before: 1 M rows, peak / (half page+40MB):    $(ratio "$(median "$work/before-large" 2)" "$bound")"
fi
