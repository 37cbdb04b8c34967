#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak run: one program instance makes COUNT checks in a row against a web server on 127.0.0.1, the
# way the user makes them ("&Prüfen", OK on each box), and must not grow meanwhile:
#   resident memory (VmRSS) at the end within 1024 KB of where it stood after check 100
#   open file descriptors at the end the same number as after check 100
# (in a run of fewer than 200 checks, after the first half of them). A check that does not come back
# to rest within a minute fails the run at once. The test command runs it with 50 checks.
# The server (bench/soak_server.py) answers in a fixed round: the statistics page, a page that is
# none, 401, 404, 500, a connection closed mid-body, then a refused connection (the domain typed
# with a port the server holds bound without listening) and a server that stops sending (given up
# after SOAK_TIMEOUT_MS without data).
# A table gives VmRSS, descriptors, the heap in use (malloc's count), threads and the seconds after
# check 100 (or halfway), every 1000 and at the end; then the rate, how many checks met the answer of their turn
# (any other is listed on stderr), and PASS or FAIL, which the exit status repeats.
#   bench/soak.sh [count]        checks, default 10000; e.g. bench/soak.sh 500 for a quick run
# SOAK_TIMEOUT_MS: the time-out of the stalled answers (default 500). SOAK_DRIVER may name a driver
# built elsewhere (e.g. under the sanitizers); otherwise it is built in build-bench/ (Release, the
# preset "bench").
# The window runs on the offscreen platform in an empty temporary home with a German locale.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10000}
timeout_ms=${SOAK_TIMEOUT_MS:-500}
[[ "$count" =~ ^[1-9][0-9]*$ && "$timeout_ms" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [count]" >&2; exit 2; }
driver=${SOAK_DRIVER:-}
if [ -z "$driver" ]; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target soak_driver -j2 >/dev/null
    driver=build-bench/bench/soak_driver
fi
driver=$(realpath "$driver")

work=$(mktemp -d "${TMPDIR:-/tmp}/soak.XXXXXX")
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

python3 bench/soak_server.py tests/data/traffic.html >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
    grep -q '^ready' "$work/server.out" && break
    sleep 0.1
done
read -r ready port closed_port <"$work/server.out" || true
[ "${ready:-}" = ready ] || { echo "the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
echo "soak: $count checks against 127.0.0.1:$port (refused: port $closed_port), time-out $timeout_ms ms"
status=0
env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u all_proxy -u ALL_PROXY \
    -u DBUS_SESSION_BUS_ADDRESS -u XDG_CONFIG_HOME \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=de_DE.UTF-8 LC_ALL= QT_QPA_PLATFORM=offscreen \
    "$driver" "$count" "$port" "$closed_port" "$timeout_ms" || status=$?
exit "$status"
