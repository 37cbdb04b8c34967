#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package into a temporary folder and checks it without installing it: lintian
# finds no error and no warning in it and no program built without Debian's hardening flags, its
# Depends names the package of every library the program links, and the program and the monitoring
# plugin unpacked from it (dpkg-deb -x) answer --version and come alone, without any library of
# their own.
#   check-deb.sh <build dir>
set -euo pipefail
[ -f "$1/CPackConfig.cmake" ] || { echo "FAIL: $1 is not built: cmake --preset bench && cmake --build --preset bench" >&2; exit 1; }
build=$(cd "$1" && pwd -P)
work=$(mktemp -d "${TMPDIR:-/tmp}/pegelwart-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The package that ships a library; with merged /usr a file may be known under /lib or /usr/lib.
owner() {
    local real
    real=$(readlink -f "$1")
    for candidate in "$1" "$real" "${real#/usr}" "/usr$1"; do
        dpkg -S "$candidate" 2>/dev/null | awk -F: 'NR == 1 {print $1}' | grep . && return
    done
    true
}

(cd "$work" && cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(find "$work/out" -maxdepth 1 -name 'pegelwart_*.deb')
[ -n "$deb" ] || fail "no package built"
# Debian's own judge of a package; the overrides the package ships are honoured. Its informational
# tags show whether the programs were built as Debian builds packages: with bind-now and with the
# fortified functions of the C library.
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian"; }
cat "$work/lintian.log"
if grep -E 'hardening-no-(bindnow|relro|fortify-functions)' "$work/lintian.log" >&2; then
    fail "the package's programs lack Debian's hardening flags (build them with the preset \"release\")"
fi
# Where a program's every fortifiable call is proven safe at compile time, lintian cannot tell; the
# flags themselves show it: every file of the programs compiled with fortified sources and the
# stack protector.
commands=$(grep -c '"command":' "$build/compile_commands.json")
hardened=$(grep '"command":' "$build/compile_commands.json" | grep -- '-D_FORTIFY_SOURCE=2' \
    | grep -c -- '-fstack-protector-strong')
[ "$commands" -gt 0 ] && [ "$hardened" = "$commands" ] \
    || fail "$((commands - hardened)) of $commands files compiled without fortified sources or the stack protector"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

# The packages that the unpacked programs need, found from their ELF headers.
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/pegelwart"
plugin="$work/root/usr/lib/nagios/plugins/check_pegelwart"
[ -x "$program" ] || fail "usr/bin/pegelwart missing"
[ -x "$plugin" ] || fail "usr/lib/nagios/plugins/check_pegelwart missing"
libraries=$(cd "$work/root" && find . -name '*.so*' | sed 's|^\./||' | sort | tr '\n' ' ')
[ -z "$libraries" ] || fail "libraries in the package: $libraries"
for elf in "$program" "$plugin"; do
    for needed in $(objdump -p "$elf" | awk '/NEEDED/ {print $2}'); do
        path=$(ldconfig -p | awk -v lib="$needed" '$1 == lib && !seen {print $NF; seen = 1}')
        [ -n "$path" ] || fail "$needed not found on this machine"
        package=$(owner "$path")
        [ -n "$package" ] || fail "no package owns $path"
        [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] \
            || fail "$(basename "$elf") links $needed from $package, which Depends does not name"
    done
done
# What Qt loads without linking: the platform plugins and the German translations.
for package in qt6-qpa-plugins qt6-wayland qt6-translations-l10n; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package"
done

# The keyring that keeps the password is a service, not a library: recommended by name.
[[ "$(dpkg-deb -f "$deb" Recommends)" == *"gnome-keyring"* ]] || fail "Recommends lacks a keyring"

for file in usr/share/man/man1/pegelwart.1.gz usr/share/doc/pegelwart/copyright \
    usr/share/doc/pegelwart/changelog.Debian.gz; do
    [ -f "$work/root/$file" ] || fail "$file missing"
done

version=$("$program" --version)
[[ "$version" == "Pegelwart 1.1.1"* ]] || fail "--version said: $version"
version=$("$plugin" --version)
[[ "$version" == "Pegelwart 1.1.1 (--check)" ]] || fail "check_pegelwart --version said: $version"
echo "PASS: $(basename "$deb")"
