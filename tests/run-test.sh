#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program in a temporary home, with a German locale and no proxy, so that no test
# touches the real settings or leaves the machine.
#   run-test.sh [--xvfb] [--wm] [--tray] -- program [args...]
# --xvfb starts a private Xvfb server, --wm also a window manager (openbox) that frames the windows,
# --tray also an XEmbed tray host (trayer) on it.
# --keyring starts a private session bus with GNOME Keyring's secret service on it, its default
# collection unlocked with the password in PW_TEST_KEYRING_PASSWORD; --keyring-locked locks it again.
set -euo pipefail
xvfb=0
wm=0
tray=0
keyring=
while [ $# -gt 0 ]; do
    case "$1" in
        --xvfb) xvfb=1 ;;
        --wm) xvfb=1; wm=1 ;;
        --tray) tray=1 ;;
        --keyring) keyring=unlocked ;;
        --keyring-locked) keyring=locked ;;
        --) shift; break ;;
        *) break ;;
    esac
    shift
done

home=$(mktemp -d "${TMPDIR:-/tmp}/pegelwart-test.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$home"
}
trap cleanup EXIT

mkdir -p "$home/.config" "$home/.cache" "$home/.local/share"
mkdir -m 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
export XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
export LANG=de_DE.UTF-8 LANGUAGE=de
unset LC_ALL LC_NUMERIC LC_MESSAGES
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy="127.0.0.1,localhost" NO_PROXY="127.0.0.1,localhost"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

if [ -n "$keyring" ]; then
    exec 3>"$home/bus"
    dbus-daemon --session --nofork --nopidfile --print-address=3 >"$home/dbus.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$home/bus" ] && break
        sleep 0.1
    done
    [ -s "$home/bus" ] || { echo "dbus-daemon did not start" >&2; cat "$home/dbus.log" >&2; exit 1; }
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$home/bus")
    export PW_TEST_KEYRING_PASSWORD=keyring-test
    # A fresh home gets a login keyring, made the default and unlocked with this password.
    printf %s "$PW_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$home/keyring.log" 2>&1 &
    pids+=($!)
    secrets() {
        dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
            "org.freedesktop.Secret.Service.$1" "${@:2}"
    }
    for _ in $(seq 100); do
        secrets ReadAlias string:default 2>/dev/null | grep -q collection/ && break
        sleep 0.1
    done
    secrets ReadAlias string:default 2>/dev/null | grep -q collection/ \
        || { echo "gnome-keyring-daemon did not start" >&2; cat "$home/keyring.log" >&2; exit 1; }
    if [ "$keyring" = locked ]; then
        secrets Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
    fi
fi

if [ "$xvfb" = 1 ]; then
    exec 3>"$home/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$home/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$home/display" ] && break
        sleep 0.1
    done
    [ -s "$home/display" ] || { echo "Xvfb did not start" >&2; cat "$home/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$home/display")"
    export QT_QPA_PLATFORM=xcb
    if [ "$wm" = 1 ]; then
        openbox --sm-disable >"$home/openbox.log" 2>&1 &
        pids+=($!)
        # Ready once it has announced itself on the root window.
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
            || { echo "openbox did not start" >&2; cat "$home/openbox.log" >&2; exit 1; }
    fi
    if [ "$tray" = 1 ]; then
        trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
            >"$home/trayer.log" 2>&1 &
        pids+=($!)
        sleep 0.5
    fi
else
    export QT_QPA_PLATFORM=offscreen
fi

"$@"
