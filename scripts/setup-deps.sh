#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, running and testing Pegelwart need.
# Runs apt-get only when something is missing; uses sudo when not run as root.
set -euo pipefail
# Qt6ChartsConfig.cmake requires Qt6OpenGL, but qt6-charts-dev does not depend on its package and
# qt6-base-dev only recommends it: without libqt6opengl6-dev, find_package of Charts fails.
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev
    qt6-qpa-plugins qt6-wayland qt6-translations-l10n
)
if [ "${1:-}" = "--test" ]; then
    packages+=(git locales xvfb trayer xdotool imagemagick nginx libxml2-utils dbus at-spi2-core python3-pyatspi
               python3-dbusmock hyperfine time clang-format openssl desktop-file-utils appstream dpkg-dev
               binutils prometheus openbox x11-utils clang libclang-rt-14-dev lintian groff-base
               gnome-keyring libsecret-tools)
fi
if [ "${1:-}" = "--test" ]; then
    # The real desktops of the window's tests: sway headless with waybar's tray (busctl comes with
    # systemd), and xfwm4 with xfce4-panel's status tray.
    packages+=(sway waybar grim xwayland xfce4-panel xfwm4 xfconf systemd)
fi
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests run in German, as the program's users do.
if [ "${1:-}" = "--test" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
fi
