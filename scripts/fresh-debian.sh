#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a new Debian 12 system that has never seen the project: the proof that the
# README's commands install everything they need. A machine where packages pile up proves nothing.
#
#   scripts/fresh-debian.sh                       the test command, scripts/test.sh (what CI runs)
#   scripts/fresh-debian.sh -- scripts/run.sh --help
#   scripts/fresh-debian.sh --online -- COMMAND   COMMAND keeps the network (for a set-up alone)
#   scripts/fresh-debian.sh --shell               a shell inside, offline, with the packages in
#
# Run it as root from the project's checkout. It clones what is committed at HEAD (not the work
# tree) into /root/project of a minimal Debian 12 root made by mmdebstrap from Debian's own
# packages. The base is made once per machine and kept as a tarball under $PEGELWART_DEBIAN_CACHE
# (default /var/cache/pegelwart-debian); every run unpacks a new copy and removes it at the end. The
# host's archive of downloaded packages (/var/cache/apt/archives) is shared, so a run does not
# download the same packages again; nothing the host has installed is visible inside.
#
# The system is entered in mount and PID namespaces of its own with pivot_root, not chroot, so
# that the tests can still make user namespaces (sway runs in one). /dev and /sys are the host's;
# /proc, /tmp, /run and /dev/shm are new. First, online, `scripts/setup-deps.sh --test` installs
# the packages. Then COMMAND runs in a network namespace of its own with only loopback up: it
# reaches nothing beyond 127.0.0.0/8, and its X servers' abstract sockets are its own.
set -euo pipefail
suite=bookworm
mirror=http://deb.debian.org
cache=${PEGELWART_DEBIAN_CACHE:-/var/cache/pegelwart-debian}
archives=/var/cache/apt/archives

online=0
shell=0
command=()
while [ $# -gt 0 ]; do
    case "$1" in
        --online) online=1; shift ;;
        --shell) shell=1; shift ;;
        --) shift; command=("$@"); break ;;
        *) echo "fresh-debian: unknown argument $1 (see the head of this script)" >&2; exit 2 ;;
    esac
done
[ $shell = 1 ] && command=(bash -i)
[ ${#command[@]} -gt 0 ] || command=(scripts/test.sh)

[ "$(id -u)" = 0 ] || { echo "fresh-debian: run as root" >&2; exit 2; }
top=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$top" rev-parse HEAD)

for tool in mmdebstrap:mmdebstrap unshare:util-linux ip:iproute2; do
    command -v "${tool%%:*}" >/dev/null && continue
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${tool##*:}" >/dev/null
done

# The base: Debian's essential packages and apt, with the sources a new installation has. Its name
# carries what it is made of, so a change here makes a new one.
sources=("deb $mirror/debian $suite main" "deb $mirror/debian $suite-updates main"
         "deb $mirror/debian-security $suite-security main")
recipe=$(printf '%s\n' "$suite" "${sources[@]}" | sha256sum | cut -c1-12)
base=$cache/$suite-$recipe.tar
mkdir -p "$cache"
(
    flock 9
    if [ ! -s "$base" ]; then
        echo "fresh-debian: making a minimal Debian 12 root (once per machine) ..." >&2
        mmdebstrap --quiet --variant=apt --format=tar "$suite" "$base.part" "${sources[@]}"
        mv "$base.part" "$base"
    fi
) 9>"$cache/.lock"

root=$(mktemp -d /var/tmp/pegelwart-debian.XXXXXX)
cleanup() { rm -rf --one-file-system "$root"; }
trap cleanup EXIT
tar -xf "$base" -C "$root"
git clone -q --no-hardlinks --no-checkout "$top" "$root/root/project"
git -C "$root/root/project" checkout -q --detach "$commit"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Packages install their files but start no service of the system's (nginx would take port 80 of
# the host while the set-up is online): the tests start what they need themselves.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
# The packages the host has downloaded before, linked in (copied across file systems); new ones go
# back after the set-up. apt's own lock stays the system's, so the host's apt may run meanwhile.
mkdir -p "$archives"
find "$archives" -maxdepth 1 -name '*.deb' -exec cp -l -t "$root/var/cache/apt/archives" {} + 2>/dev/null \
    || find "$archives" -maxdepth 1 -name '*.deb' -exec cp -t "$root/var/cache/apt/archives" {} +

# Runs "$@" inside the new root, in new mount, PID, IPC and UTS namespaces; with --offline also in
# a network namespace of its own with only loopback up. Each call gets new /proc, /tmp, /run and
# /dev/shm; what it leaves running ends with it.
enter() {
    local namespaces=(--mount --pid --fork --ipc --uts) offline=0
    if [ "$1" = --offline ]; then
        namespaces+=(--net)
        offline=1
        shift
    fi
    # shellcheck disable=SC2016
    ROOT=$root OFFLINE=$offline unshare "${namespaces[@]}" bash -c '
        set -e
        [ "$OFFLINE" = 0 ] || ip link set lo up
        mount --make-rprivate /
        mount --bind "$ROOT" "$ROOT"
        mount -t proc proc "$ROOT/proc"
        mount --rbind /dev "$ROOT/dev"
        mount --rbind /sys "$ROOT/sys"
        mount -t tmpfs -o mode=1777 tmpfs "$ROOT/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$ROOT/tmp"
        mount -t tmpfs -o mode=755 tmpfs "$ROOT/run"
        cd "$ROOT"
        mkdir -p .oldroot
        pivot_root . .oldroot
        cd /
        /.oldroot/usr/bin/umount -l /.oldroot
        rmdir /.oldroot
        cd /root/project
        exec env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    ' fresh-debian "$@"
}

echo "fresh-debian: $(git -C "$top" log -1 --format='%h %s' "$commit") in a new Debian 12 root" >&2
keep_downloads() {
    find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -n -l -t "$archives" {} + 2>/dev/null \
        || find "$root/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -n -t "$archives" {} +
}
if [ $online = 1 ]; then
    status=0
    enter "${command[@]}" || status=$?
    keep_downloads
    exit $status
else
    enter scripts/setup-deps.sh --test
    keep_downloads
    echo "fresh-debian: packages installed; running ${command[*]} with loopback only" >&2
    enter --offline "${command[@]}"
fi
