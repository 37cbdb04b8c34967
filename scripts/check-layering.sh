#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps the layers apart:
#  - the folders, in the order CMakeLists.txt lists them in PW_FOLDERS, include only from themselves
#    and from the folders before them;
#  - a folder's logic library (pw_<folder>, and the HTTP client's pw_net_http) links QtCore and
#    QtNetwork only: none of its files may include a widget, GUI or chart header, nor a project
#    header that belongs to a widget library.
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a folders <<<"$(sed -n 's/^set(PW_FOLDERS \(.*\))$/\1/p' CMakeLists.txt)"
[ ${#folders[@]} -gt 0 ] || { echo "CMakeLists.txt names no PW_FOLDERS" >&2; exit 1; }

declare -A rank logic_file
for i in "${!folders[@]}"; do
    rank[${folders[$i]}]=$i
done
for dir in "${folders[@]}"; do
    for name in $(sed -n "/add_library(pw_${dir} STATIC/,/)/p" "$dir/CMakeLists.txt" | grep -o '[a-z0-9_]*\.\(cpp\|h\)'); do
        logic_file[$dir/$name]=1
    done
done
for name in $(sed -n "/add_library(pw_net_http STATIC/,/)/p" net/CMakeLists.txt | grep -o '[a-z0-9_]*\.\(cpp\|h\)'); do
    logic_file[net/$name]=1
done

gui_header='#include *<(QtWidgets|QtGui|QtCharts|QtDataVisualization|Q(Widget|MainWindow|Application|MessageBox|SystemTrayIcon|Dialog|Label|PushButton|CheckBox|LineEdit|GroupBox|Screen|Icon|Pixmap|Image|Painter|Window|GuiApplication))'
bad=()
for dir in "${folders[@]}"; do
    for file in $(git ls-files -- "$dir/*.cpp" "$dir/*.h"); do
        while IFS=: read -r line include; do
            target=${include%%/*}
            [ -n "${rank[$target]+x}" ] || continue
            if [ "${rank[$target]}" -gt "${rank[$dir]}" ]; then
                bad+=("$file:$line: includes \"$include\" from $target/, a folder above $dir/")
            elif [ -n "${logic_file[$file]+x}" ] && [ -z "${logic_file[$include]+x}" ]; then
                bad+=("$file:$line: logic file includes \"$include\", which is no logic library's")
            fi
        done < <(grep -n '^#include "[^"]*/' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/' || true)
        if [ -n "${logic_file[$file]+x}" ]; then
            while IFS= read -r hit; do
                bad+=("$file:$hit")
            done < <(grep -nE "$gui_header" "$file" || true)
        fi
    done
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "Layering broken (folders from the bottom up: ${folders[*]}):" >&2
    printf '%s\n' "${bad[@]}" >&2
    exit 1
fi
echo "layering: ${#folders[@]} folders in order, logic libraries free of widget headers"
