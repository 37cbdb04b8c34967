#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop and a monitoring engine find
# there: the program, the monitoring plugin check_pegelwart where Debian keeps monitoring plugins,
# the help, the menu entry, the icon and the AppStream file, each valid, and no library of the
# program's own. The installed programs must hold no path of the build tree, the plugin must load
# no library of the window, both answer --version, and the program opens its window; probe, a test
# program placed beside it, draws the 3-D chart there.
#   check-install.sh <build dir> <probe program>
set -euo pipefail
build=$1
[ -f "$build/cmake_install.cmake" ] || { echo "FAIL: $build is not built: cmake --preset bench && cmake --build --preset bench" >&2; exit 1; }
probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pegelwart-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install"; }
id=example.korvex.Pegelwart
plugin="$prefix/lib/nagios/plugins/check_pegelwart"
for file in bin/pegelwart lib/nagios/plugins/check_pegelwart share/pegelwart/hilfe/index.html share/pegelwart/hilfe/hauptfenster.png \
    share/pegelwart/hilfe/pegelwart.png share/pegelwart/hilfe/banner-maker.png \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
    share/icons/hicolor/32x32/apps/$id.png share/icons/hicolor/64x64/apps/$id.png \
    share/icons/hicolor/128x128/apps/$id.png; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
[ -x "$prefix/bin/pegelwart" ] || fail "bin/pegelwart is not executable"
[ -x "$plugin" ] || fail "lib/nagios/plugins/check_pegelwart is not executable"
# Every picture the help page names is installed beside it.
for picture in $(grep -o 'src="[^"]*"' "$prefix/share/pegelwart/hilfe/index.html" | sed 's/src="\(.*\)"/\1/'); do
    [ -f "$prefix/share/pegelwart/hilfe/$picture" ] || fail "help picture $picture missing"
done

# The program draws everything itself and is one ordinary program: no library of its own, no module
# to load, no 3-D graphics library.
libraries=$(cd "$prefix" && find . -name '*.so*' | sed 's|^\./||' | sort | tr '\n' ' ')
[ -z "$libraries" ] || fail "libraries installed: $libraries"
links() { objdump -p "$1" | awk '/NEEDED/ {print $2}'; }
if links "$prefix/bin/pegelwart" | grep -E 'DataVisualization|Quick|Qml|OpenGL'; then
    fail "the program links a 3-D graphics library"
fi
# The monitoring plugin needs no library of the window, neither directly nor through another.
if ldd "$plugin" | grep -E 'libQt6(Gui|Widgets|Charts|OpenGL)|libX11|libxcb|libwayland'; then
    fail "check_pegelwart links a library of the window"
fi

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
grep -qx "Exec=pegelwart" "$prefix/share/applications/$id.desktop" || fail "desktop entry Exec"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "desktop entry Icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" \
    || { cat "$work/appstream.log" >&2; fail "AppStream metainfo"; }

# No path of the build tree in the program's data, as UTF-8 or as the UTF-16 of a QStringLiteral:
# the help is found relative to the program.
builddir=$(cd "$build" && pwd -P)
for program in bin/pegelwart lib/nagios/plugins/check_pegelwart; do
    for section in .rodata .data; do
        objcopy -O binary --only-section=$section "$prefix/$program" "$work/section" 2>/dev/null || continue
        /usr/bin/python3 - "$work/section" "$builddir" <<'PY' || fail "$program holds the build path $builddir in $section"
import sys
data = open(sys.argv[1], "rb").read()
path = sys.argv[2]
sys.exit(1 if path.encode() in data or path.encode("utf-16-le") in data else 0)
PY
    done
done

version=$("$prefix/bin/pegelwart" --version)
[[ "$version" == "Pegelwart 1.1.1"* ]] || fail "--version said: $version"
version=$("$plugin" --version)
[[ "$version" == "Pegelwart 1.1.1 (--check)" ]] || fail "check_pegelwart --version said: $version"

# The installed program opens its window, and nothing it loads comes from the build folder.
home="$work/home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" "$prefix/bin/pegelwart" \
    >"$work/window.log" 2>&1 &
window_pid=$!
shown=
for _ in $(seq 200); do
    xdotool search --all --onlyvisible --pid "$window_pid" --name '^Pegelwart$' >/dev/null 2>&1 && shown=yes && break
    kill -0 "$window_pid" 2>/dev/null || break
    sleep 0.1
done
maps=$(cat "/proc/$window_pid/maps" 2>/dev/null || true)
kill "$window_pid" 2>/dev/null || true
wait "$window_pid" 2>/dev/null || true
[ -n "$shown" ] || { cat "$work/window.log" >&2; fail "the installed program showed no window"; }
! grep -q "$builddir" <<<"$maps" || fail "the installed program loaded a file of the build folder"

cp "$probe" "$prefix/bin/"
"$prefix/bin/$(basename "$probe")"
echo "PASS: installed tree in $prefix"
