#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Pegelwart need.
# Runs apt-get only when something is missing; uses sudo when not run as root.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-datavisualization-dev
    libqt6opengl6-dev qt6-declarative-dev
    libgl1-mesa-dri qt6-qpa-plugins
)
if [ "${1:-}" = "--test" ]; then
    packages+=(xvfb trayer xdotool imagemagick nginx libxml2-utils dbus at-spi2-core python3-pyatspi
               python3-dbusmock hyperfine time)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
