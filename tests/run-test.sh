#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program in a temporary home, with a German locale and no proxy, so that no test
# touches the real settings or leaves the machine.
#   run-test.sh [--xvfb] [--wm] [--tray] [--dbus] [--sway [--waybar] [--xwayland]]
#               [--xfwm | --xfce] -- program [args...]
# --xvfb starts a private Xvfb server, --wm also a window manager (openbox) that frames the windows,
# --tray also an XEmbed tray host (trayer) on it.
# --dbus starts a private session bus (DBUS_SESSION_BUS_ADDRESS); without it, and without a desktop
# below, the session bus is switched off.
# --sway starts sway headless on its own session bus and runs the program on it as a native Wayland
# client (WAYLAND_DISPLAY, SWAYSOCK); --xwayland runs it under sway's XWayland instead (DISPLAY).
# --waybar also starts waybar with nothing but its tray, the StatusNotifierItem host.
# --xfwm starts Xvfb with xfwm4 on its own session bus; --xfce also xfce4-panel with its status tray.
# On the desktops, PW_TEST_DESKTOP names the desktop (sway, xfce) and PW_TRAY_HOST is the command
# that starts its tray host in the foreground, for tests that start, end or restart it themselves.
# --keyring starts GNOME Keyring's secret service on the run's own session bus, its default
# collection unlocked with the password in PW_TEST_KEYRING_PASSWORD; --keyring-locked locks it again.
set -euo pipefail
xvfb=0
wm=0
tray=0
dbus=0
sway=0
waybar=0
xwayland=0
xfwm=0
xfce=0
keyring=
while [ $# -gt 0 ]; do
    case "$1" in
        --xvfb) xvfb=1 ;;
        --wm) xvfb=1; wm=1 ;;
        --tray) tray=1 ;;
        --dbus) dbus=1 ;;
        --sway) sway=1; dbus=1 ;;
        --waybar) sway=1; dbus=1; waybar=1 ;;
        --xwayland) sway=1; dbus=1; xwayland=1 ;;
        --xfwm) xvfb=1; dbus=1; xfwm=1 ;;
        --xfce) xvfb=1; dbus=1; xfwm=1; xfce=1 ;;
        --keyring) dbus=1; keyring=unlocked ;;
        --keyring-locked) dbus=1; keyring=locked ;;
        --) shift; break ;;
        *) break ;;
    esac
    shift
done

home=$(mktemp -d "${TMPDIR:-/tmp}/pegelwart-test.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # A desktop part that hangs in its own clean-up (xfce4-panel at times waits for a plug-in that
    # is gone) gets three seconds, then is killed, so that the test's result is not held back.
    local alive
    for _ in $(seq 30); do
        alive=
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=yes; done
        [ -z "$alive" ] && break
        sleep 0.1
    done
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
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
unset WAYLAND_DISPLAY SWAYSOCK DISPLAY XAUTHORITY

# wait_for <tries of 0.1 s> <command...>: true once the command succeeds.
wait_for() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    "$@" >/dev/null 2>&1
}

# fail <what> <log>: says what did not start, with its log, and ends the run.
fail() {
    echo "$1 did not start" >&2
    [ -f "$2" ] && cat "$2" >&2
    exit 1
}

# A session bus of the run's own, started after the home is set, so that the services it starts
# (xfconfd, say) read the test's configuration and not another one.
start_session_bus() {
    exec 3>"$home/bus-address"
    dbus-daemon --session --nofork --nosyslog --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-address=3 \
        >"$home/dbus.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    wait_for 100 test -s "$home/bus-address" || fail "dbus-daemon" "$home/dbus.log"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$home/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

bus_has_name() {
    busctl --user --list --no-legend --no-pager 2>/dev/null | awk '{print $1}' | grep -qx "$1"
}

# sway headless, with one output and XWayland. sway refuses to run as root, so it runs in a user
# namespace of its own as an ordinary user; its sockets stay reachable from outside. That user is
# "nobody", which every system has: XWayland lets in only clients of its own user, whom it looks up
# by name, so a user id without an account (1000 on a new system) would shut every client out.
start_sway() {
    mkdir -p "$home/sway"
    cat >"$home/sway/config" <<'CONFIG'
output HEADLESS-1 mode 1280x1024 position 0 0
xwayland enable
focus_follows_mouse no
default_border normal
CONFIG
    local run=(env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
               sway --config "$home/sway/config")
    if [ "$(id -u)" = 0 ]; then
        run=(unshare --user --map-user=nobody --map-group=nogroup "${run[@]}")
    fi
    "${run[@]}" >"$home/sway.log" 2>&1 &
    pids+=($!)
    local sock
    sway_socket() {
        sock=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit)
        [ -n "$sock" ] && SWAYSOCK=$sock swaymsg -t get_version
    }
    wait_for 100 sway_socket || fail "sway" "$home/sway.log"
    export SWAYSOCK=$sock
    WAYLAND_DISPLAY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' -quit)
    export WAYLAND_DISPLAY
    [ -n "$WAYLAND_DISPLAY" ] || fail "sway's Wayland socket" "$home/sway.log"
    # sway tells its clients the XWayland display; ask one.
    swaymsg exec "printenv DISPLAY >$home/sway/display.tmp && mv $home/sway/display.tmp $home/sway/display" \
        >/dev/null
    wait_for 100 test -s "$home/sway/display" || fail "XWayland" "$home/sway.log"
    SWAY_XWAYLAND_DISPLAY=$(head -n 1 "$home/sway/display")
    wait_for 100 xdpyinfo -display "$SWAY_XWAYLAND_DISPLAY" || fail "XWayland" "$home/sway.log"
    export PW_TEST_DESKTOP=sway
    if [ "$xwayland" = 1 ]; then
        export DISPLAY=$SWAY_XWAYLAND_DISPLAY QT_QPA_PLATFORM=xcb
    else
        export QT_QPA_PLATFORM=wayland
    fi
}

# waybar with its tray alone: the StatusNotifierWatcher and host of a wlroots desktop.
prepare_waybar() {
    mkdir -p "$home/waybar"
    cat >"$home/waybar/config" <<'CONFIG'
{ "layer": "top", "position": "top", "height": 30, "modules-right": ["tray"], "tray": { "spacing": 4 } }
CONFIG
    printf '* { font-size: 12px; }\nwindow#waybar { background: #303030; }\n' >"$home/waybar/style.css"
    export PW_TRAY_HOST="waybar --config $home/waybar/config --style $home/waybar/style.css"
}

start_tray_host() {
    # shellcheck disable=SC2086 # the command is words without blanks in them
    $PW_TRAY_HOST >"$home/trayhost.log" 2>&1 &
    pids+=($!)
    wait_for 100 bus_has_name org.kde.StatusNotifierWatcher || fail "the tray host" "$home/trayhost.log"
}

# xfce4-panel's settings, written before anything reads them: one panel along the top edge holding
# the status tray (StatusNotifierItems and XEmbed icons alike). With a channel already there the
# panel asks no first-start question.
prepare_xfce() {
    local channels=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channels"
    cat >"$channels/xfce4-panel.xml" <<'CHANNEL'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
CHANNEL
    # Only the run's own settings: no system-wide defaults that another desktop left behind.
    mkdir -p "$home/xdg"
    export XDG_CONFIG_DIRS="$home/xdg"
    export PW_TEST_DESKTOP=xfce PW_TRAY_HOST="xfce4-panel --disable-wm-check"
}

if [ "$xfwm" = 1 ]; then
    prepare_xfce
fi
if [ "$dbus" = 1 ]; then
    start_session_bus
fi

secrets() {
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
        "org.freedesktop.Secret.Service.$1" "${@:2}"
}
# Asked only once the daemon started below owns its name: a call before that has the bus start a
# daemon of its own for the name (service activation), which never unlocks with the test's password.
default_collection_ready() {
    bus_has_name org.freedesktop.secrets && secrets ReadAlias string:default 2>/dev/null | grep -q collection/
}
if [ -n "$keyring" ]; then
    export PW_TEST_KEYRING_PASSWORD=keyring-test
    # A fresh home gets a login keyring, made the default and unlocked with this password.
    printf %s "$PW_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$home/keyring.log" 2>&1 &
    pids+=($!)
    wait_for 100 default_collection_ready || fail "gnome-keyring-daemon" "$home/keyring.log"
    if [ "$keyring" = locked ]; then
        secrets Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
    fi
fi

if [ "$sway" = 1 ]; then
    start_sway
    prepare_waybar
    if [ "$waybar" = 1 ]; then
        start_tray_host
    fi
elif [ "$xvfb" = 1 ]; then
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
    if [ "$xfwm" = 1 ]; then
        xfwm4 --compositor=off --sm-client-disable >"$home/xfwm4.log" 2>&1 &
        pids+=($!)
        wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
        wait_for 100 wm_ready || fail "xfwm4" "$home/xfwm4.log"
        if [ "$xfce" = 1 ]; then
            start_tray_host
        fi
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
