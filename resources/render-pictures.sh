#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the banners and the About picture from their SVG sources at 1x and 2x, so that Qt
# picks a sharp picture on any screen scale. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for name in banner-maker banner-magazine about; do
    rsvg-convert -z 1 "$name.svg" -o "$name.png"
    rsvg-convert -z 2 "$name.svg" -o "$name@2x.png"
done
