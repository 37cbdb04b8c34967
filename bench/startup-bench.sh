#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures how fast Pegelwart shows its main window and how much memory it holds when idle, side by
# side with a Qt Widgets program that shows a window with the same kinds of controls and captions and
# no logic behind them (bench/minimal_window.cpp), linked against the same Qt libraries as Pegelwart
# (widgets, charts, network, D-Bus), in one run, and checks the two ratios of the medians:
#   first frame, pegelwart / same-controls window   at most 1.1
#   peak RSS,    pegelwart / same-controls window   at most 1.2
#   bench/startup-bench.sh [--widgets-only] [--kept-home] [runs]    runs of each program, default 15
# With --kept-home each program keeps its home from one start to the next, so that from the second
# start on Pegelwart finds the settings that its first start and end stored, as on a user's desktop.
# With --widgets-only a third program takes its turn, shown beside the two and left out of the
# verdict: the same-controls window linked against QtWidgets alone, which tells how much of the
# start is the loading of the further libraries.
# All are built in build-bench/ (Release, the preset "bench" of CMakePresets.json); PEGELWART,
# MINIMAL_WINDOW and MINIMAL_WINDOW_WIDGETS may name ones built elsewhere. PEGELWART_BEFORE may
# name an earlier build of Pegelwart, which then takes its turns too and is shown beside the others,
# so that a change is measured against what came before in the same run.
#
# Every run starts the program afresh on a private Xvfb, in an empty temporary home (German locale,
# no session bus; kept from run to run with --kept-home), so it reads no account data and shows its
# window. The start-up time runs from
# just before the program is started to the MapNotify of its window, as seen by a small X client
# that watches the root window from before the start; the first paint into the window (a DAMAGE
# event) is printed beside it, and so is the processor time used up to that paint. After the first
# paint the program idles for a second and is then ended with SIGTERM (Pegelwart ends cleanly on it,
# the yardstick dies of it); its peak RSS is the maximum
# resident set that wait4 reports, the figure that /usr/bin/time -f %M prints (time itself stays out,
# since starting it first would add several milliseconds to every start). The two programs take
# turns, so that both share the noise of a busy machine, and one unmeasured start of each comes
# first, so that neither pays for a cold file cache. The verdict uses the first paint (the first
# frame the user sees) and the peak RSS; the map and the processor time help to tell a slow start
# from a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
widgets=
home=fresh
while [[ "${1:-}" == --* ]]; do
    case "$1" in
    --widgets-only) widgets=yes ;;
    --kept-home) home=kept ;;
    *) echo "usage: $0 [--widgets-only] [--kept-home] [runs]" >&2; exit 2 ;;
    esac
    shift
done
runs=${1:-15}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [--widgets-only] [--kept-home] [runs]" >&2; exit 2; }
program=${PEGELWART:-}
minimal=${MINIMAL_WINDOW:-}
widgetsonly=${MINIMAL_WINDOW_WIDGETS:-}
if [ -z "$program" ] || [ -z "$minimal" ] || { [ -n "$widgets" ] && [ -z "$widgetsonly" ]; }; then
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target pegelwart minimal_window ${widgets:+minimal_window_widgets} -j2 \
        >/dev/null
    program=${program:-build-bench/pegelwart}
    minimal=${minimal:-build-bench/bench/minimal_window}
    widgetsonly=${widgetsonly:-build-bench/bench/minimal_window_widgets}
fi
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: xvfb)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }
program=$(realpath "$program")
minimal=$(realpath "$minimal")
contenders=("pegelwart:Pegelwart:$program" "minimal:Minimalfenster:$minimal")
names=(pegelwart minimal)
if [ -n "$widgets" ]; then
    widgetsonly=$(realpath "$widgetsonly")
    contenders+=("widgets:Minimalfenster:$widgetsonly")
    names+=(widgets)
fi
before=${PEGELWART_BEFORE:-}
if [ -n "$before" ]; then
    before=$(realpath "$before")
    if [ -e "$(dirname "$before")/Pegelwart.INI" ]; then
        echo "$(dirname "$before")/Pegelwart.INI holds stored account data; move it away for the benchmark" >&2
        exit 1
    fi
    contenders+=("before:Pegelwart:$before")
    names+=(before)
fi
# Account data beside the program would be read at the start and change what it does.
if [ -e "$(dirname "$program")/Pegelwart.INI" ]; then
    echo "$(dirname "$program")/Pegelwart.INI holds stored account data; move it away for the benchmark" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/startup-bench.XXXXXX")
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=$(head -n 1 "$work/display")
export DISPLAY=":$display"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
# The programs get a German locale (measure.py sets it); this script's own figures stay in the C locale.
export LC_ALL=C

# The X client that starts the programs and times them; for each run it appends
# "map_ms paint_ms peak_rss_kb cpu_ms" to $work/<name>.
cat >"$work/measure.py" <<'EOF'
import ctypes
import os
import select
import signal
import sys
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_RAW_RECTANGLES = 0


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


x11 = ctypes.CDLL("libX11.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                   ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong))]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the X display")
root = x11.XDefaultRootWindow(display)
damage_base, error_base = ctypes.c_int(), ctypes.c_int()
if not xdamage.XDamageQueryExtension(display, ctypes.byref(damage_base), ctypes.byref(error_base)):
    sys.exit("the X server has no DAMAGE extension")
# Maps of top-level windows, and every drawing on the screen, reach this client.
x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
xdamage.XDamageCreate(display, root, DAMAGE_REPORT_RAW_RECTANGLES)
x11.XSync(display, 0)
event = ctypes.create_string_buffer(192)
window_type = x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE", 0)
normal_window = x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE_NORMAL", 0)


def next_event():
    """The type of the next X event and when it was read, or None after a tenth of a second without one."""
    if not x11.XPending(display):
        select.select([x11.XConnectionNumber(display)], [], [], 0.1)
        if not x11.XPending(display):
            return None, 0
    x11.XNextEvent(display, event)
    return ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0], time.monotonic_ns()


def window_name(window):
    name = ctypes.c_char_p()
    if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
        return ""
    text = name.value.decode("utf-8", "replace")
    x11.XFree(name)
    return text


def is_normal_window(window):
    """False for dialogs: a message box at the start bears the program's name too."""
    kind, size, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    atoms = ctypes.POINTER(ctypes.c_ulong)()
    if x11.XGetWindowProperty(display, window, window_type, 0, 1, 0, 4, ctypes.byref(kind), ctypes.byref(size),
                              ctypes.byref(count), ctypes.byref(left), ctypes.byref(atoms)) != 0:
        return False
    normal = count.value == 1 and atoms[0] == normal_window
    if atoms:
        x11.XFree(atoms)
    return normal


def wait_until_shown(title, pid, started):
    """Milliseconds from started to the map of the window called title, and to its first paint."""
    deadline = time.monotonic() + 60
    mapped = None
    while True:
        kind, at = next_event()
        if kind is None:
            if os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
                raise RuntimeError(f"'{title}' ended before it showed its window")
            if time.monotonic() > deadline:
                raise RuntimeError(f"no window '{title}' within a minute")
        elif kind == MAP_NOTIFY and mapped is None:
            map_event = ctypes.cast(event, ctypes.POINTER(MapEvent))[0]
            if window_name(map_event.window) == title:
                if not is_normal_window(map_event.window):
                    raise RuntimeError(f"'{title}' showed a dialog instead of its window")
                mapped = at
        elif kind == damage_base.value and mapped is not None:
            # Nothing else draws on this screen: the first drawing after the map is the window's.
            return (mapped - started) / 1e6, (at - started) / 1e6


def drain_events():
    while x11.XPending(display):
        x11.XNextEvent(display, event)


def cpu_ms(pid):
    """Processor time that the threads of pid have used so far, in milliseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
            total += int(schedstat.read().split()[0])
    return total / 1e6


def print_output(path):
    with open(path) as output:
        sys.stderr.write(output.read())


def measure(path, title, home):
    """Starts the program in an empty home; its start-up times, peak RSS in KB and processor time."""
    os.makedirs(f"{home}/.config", exist_ok=True)
    os.makedirs(f"{home}/.cache", exist_ok=True)
    os.makedirs(f"{home}/run", mode=0o700, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_RUNTIME_DIR=f"{home}/run", DBUS_SESSION_BUS_ADDRESS="disabled:", LANG="de_DE.UTF-8",
               LANGUAGE="de", QT_QPA_PLATFORM="xcb")
    env.pop("LC_ALL", None)
    output = f"{home}/output"
    files = [(os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
             (os.POSIX_SPAWN_OPEN, 1, output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600),
             (os.POSIX_SPAWN_DUP2, 1, 2)]
    drain_events()
    started = time.monotonic_ns()
    pid = os.posix_spawn(path, [path], env, file_actions=files)
    try:
        mapped, painted = wait_until_shown(title, pid, started)
        cpu = cpu_ms(pid)
        time.sleep(1)
        os.kill(pid, signal.SIGTERM)
    except BaseException:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        print_output(output)
        raise
    # The same maximum resident set that /usr/bin/time -f %M prints.
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) not in (0, -signal.SIGTERM):
        print_output(output)
        raise RuntimeError(f"'{title}' ended by itself with status {os.waitstatus_to_exitcode(status)}")
    return mapped, painted, usage.ru_maxrss, cpu


def main():
    runs, work = int(sys.argv[1]), sys.argv[2]
    programs = [argument.split(":", 2) for argument in sys.argv[3:]]
    for run in range(runs + 1):
        order = programs if run % 2 == 0 else programs[::-1]
        for name, title, path in order:
            home = f"{work}/home-{name}" if os.environ.get("HOME_KIND") == "kept" else f"{work}/home-{name}-{run}"
            figures = measure(path, title, home)
            if run == 0:
                continue
            with open(f"{work}/{name}", "a") as results:
                results.write("%.1f %.1f %d %.1f\n" % figures)
        if run > 0:
            print(f"run {run} of {runs}", flush=True)


try:
    main()
except RuntimeError as error:
    sys.exit(f"startup-bench: {error}")
EOF

echo "pegelwart: $program"
echo "minimal:   $minimal"
[ -z "$widgets" ] || echo "widgets:   $widgetsonly"
[ -z "$before" ] || echo "before:    $before"
HOME_KIND=$home python3 "$work/measure.py" "$runs" "$work" "${contenders[@]}"

median() { # file column
    awk -v c="$2" '{ print $c }' "$1" | sort -g \
        | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
within() { awk -v a="$1" -v b="$2" -v most="$3" 'BEGIN { exit !(a / b <= most) }'; } # a b most

echo
echo "medians of $runs runs; map: the window is mapped; paint: its first drawing; cpu: processor time of all"
echo "threads up to the first paint"
printf '%-10s %10s %10s %12s %8s\n' "" "map ms" "paint ms" "peak RSS KB" "cpu ms"
for name in "${names[@]}"; do
    printf '%-10s %10s %10s %12s %8s\n' "$name" "$(median "$work/$name" 1)" "$(median "$work/$name" 2)" \
        "$(median "$work/$name" 3)" "$(median "$work/$name" 4)"
done
for column in 1 2 3 4; do
    ratios[column]=$(ratio "$(median "$work/pegelwart" "$column")" "$(median "$work/minimal" "$column")")
done
printf '%-10s %10s %10s %12s %8s\n' "ratio" "${ratios[1]}" "${ratios[2]}" "${ratios[3]}" "${ratios[4]}"
if [ -n "$widgets" ]; then
    for column in 1 2 3 4; do
        libs[column]=$(ratio "$(median "$work/minimal" "$column")" "$(median "$work/widgets" "$column")")
    done
    printf '%-10s %10s %10s %12s %8s\n' "min/widg" "${libs[1]}" "${libs[2]}" "${libs[3]}" "${libs[4]}"
    echo "min/widg: what loading the further Qt modules (charts, network, D-Bus) costs the yardstick"
fi
if [ -n "$before" ]; then
    for column in 1 2 3 4; do
        change[column]=$(ratio "$(median "$work/pegelwart" "$column")" "$(median "$work/before" "$column")")
    done
    printf '%-10s %10s %10s %12s %8s\n' "pw/before" "${change[1]}" "${change[2]}" "${change[3]}" "${change[4]}"
fi

echo
echo "first frame (paint) pegelwart / same-controls window, same libraries: ${ratios[2]} (must be at most 1.1)"
echo "peak RSS            pegelwart / same-controls window, same libraries: ${ratios[3]} (must be at most 1.2)"
if within "$(median "$work/pegelwart" 2)" "$(median "$work/minimal" 2)" 1.1 \
    && within "$(median "$work/pegelwart" 3)" "$(median "$work/minimal" 3)" 1.2; then
    echo "PASS"
else
    echo "FAIL"
    exit 1
fi
