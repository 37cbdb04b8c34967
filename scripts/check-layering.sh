#!/usr/bin/env bash
# The logic libraries (pw_<folder>) link QtCore and QtNetwork only: none of their files may include
# a widget, GUI or chart header. Widget code lives in the folders' other targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(for dir in util settings desktop net page check chart monitor window app; do
    logic=$(sed -n "/add_library(pw_${dir} STATIC/,/)/p" "$dir/CMakeLists.txt" | grep -o '[a-z0-9_]*\.\(cpp\|h\)' || true)
    for name in $logic; do
        grep -nE '#include *<(QtWidgets|QtGui|QtCharts|QtDataVisualization|Q(Widget|MainWindow|Application|MessageBox|SystemTrayIcon|Dialog|Label|PushButton|CheckBox|LineEdit|GroupBox|Screen|Icon|Pixmap|Image|Painter|Window|GuiApplication))' "$dir/$name" \
            | sed "s|^|$dir/$name:|" || true
    done
done)
if [ -n "$bad" ]; then
    echo "Logic files must not include GUI headers:" >&2
    echo "$bad" >&2
    exit 1
fi
