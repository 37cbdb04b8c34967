#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures anew: docs/screenshot.png (the main window after a check of the
# sample page, which the help installs as hauptfenster.png), docs/chart-2d.png and docs/chart-3d.png.
# The check goes to an nginx on 127.0.0.1, the window is drawn on a private Xvfb under openbox.
#   scripts/take-pictures.sh [folder]     (default: docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath "${1:-$root/docs}")
cd "$root"
cmake --preset test >/dev/null
cmake --build --preset test --target pw_take_pictures
PW_PICTURES_DIR="$folder" tests/run-test.sh --wm -- build-test/pw_take_pictures
