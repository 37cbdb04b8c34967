#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts pegelwart as a screen reader meets it and lets check_accessibility.py read its window
# through the AT-SPI accessibility tree: a private Xvfb, a private session bus with the
# accessibility bus on it, a tray host, and the program with accessibility switched on.
#   run-a11y.sh path/to/pegelwart
# Everything it starts runs in its own process group and is ended on exit, whatever the outcome.
set -euo pipefail
program=${1:?usage: run-a11y.sh path/to/pegelwart}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/pegelwart-a11y.XXXXXX")
groups=()
# True while the process runs; one that has ended but is not yet waited for counts as ended.
running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}
cleanup() {
    local status=$? pid
    for pid in "${groups[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    for pid in "${groups[@]}"; do
        for _ in $(seq 40); do running "$pid" || break; sleep 0.05; done
        kill -KILL -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts a command in a process group of its own, so that its helpers end with it.
spawn() {
    setsid "$@" &
    groups+=($!)
}

# Waits up to about five seconds for a file to have content.
await_file() {
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.05
    done
    echo "$2" >&2
    return 1
}

mkdir -p "$work/home/.config" "$work/home/.cache" "$work/home/.local/share" "$work/bin"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
export LANG="${LANG:-de_DE.UTF-8}" LANGUAGE=de
unset LC_ALL LC_MESSAGES LC_NUMERIC
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy="127.0.0.1,localhost" NO_PROXY="127.0.0.1,localhost"
# The accessibility bus launcher reads GSettings; in memory, no settings service is started for it.
export GSETTINGS_BACKEND=memory

# The program keeps its INI file beside itself: a fresh copy starts without account data.
cp "$program" "$work/bin/pegelwart"

exec 3>"$work/display"
spawn Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1
exec 3>&-
await_file "$work/display" "Xvfb did not start" || { cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

exec 4>"$work/bus"
spawn dbus-daemon --session --nofork --nopidfile --print-address=4 >"$work/dbus.log" 2>&1
exec 4>&-
await_file "$work/bus" "the session bus did not start" || { cat "$work/dbus.log" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

spawn /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1
# Until the launcher owns its name, asking for the accessibility bus would start a second launcher.
deadline=$((SECONDS + 5))
while [ "$SECONDS" -lt "$deadline" ]; do
    timeout 2 dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.05
done

# 'Ausblenden' hides the window only where a notification area can bring it back.
spawn trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
    >"$work/trayer.log" 2>&1

spawn env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$work/bin/pegelwart" >"$work/program.log" 2>&1
app=${groups[-1]}

status=0
timeout 60 /usr/bin/python3 "$here/check_accessibility.py" --pid "$app" || status=$?
if [ "$status" != 0 ]; then
    [ "$status" = 124 ] && echo "FAIL: the checker did not finish within 60 s" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- program output ---" >&2
        tail -n 40 "$work/program.log" >&2
    fi
fi
exit "$status"
