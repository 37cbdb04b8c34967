#!/usr/bin/env bash
# The logic libraries link QtCore and QtNetwork only: no logic file may include a widget header.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(for dir in util system net components layout tray core; do
    # widget files are the ones listed in the folder's *_gui target
    gui=$(sed -n '/add_library(pw_[a-z]*_gui/,/)/p' "$dir/CMakeLists.txt" | grep -o '[a-z0-9_]*\.\(cpp\|h\)' || true)
    for f in "$dir"/*.cpp "$dir"/*.h; do
        [ -e "$f" ] || continue
        echo "$gui" | grep -qx "$(basename "$f")" && continue
        grep -nE '#include *<(QtWidgets|QtGui|QtCharts|QtDataVisualization|Q(Widget|MainWindow|Application|MessageBox|SystemTrayIcon|Dialog|Label|PushButton|CheckBox|LineEdit|GroupBox|Screen|Icon|Pixmap|Image|Painter|Window|GuiApplication))' "$f" \
            | sed "s|^|$f:|" || true
    done
done)
if [ -n "$bad" ]; then
    echo "Logic files must not include GUI headers:" >&2
    echo "$bad" >&2
    exit 1
fi
