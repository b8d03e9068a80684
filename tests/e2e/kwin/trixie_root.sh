#!/usr/bin/env bash
# A Debian 13 root with KWin 6 for the nested-KWin cases, made once with mmdebstrap and reused:
#   bash tests/e2e/kwin/trixie_root.sh make     make it (or finish it) when it is not ready
#   bash tests/e2e/kwin/trixie_root.sh mount    mount /proc, /dev, /sys and a /tmp of its own into it
#   bash tests/e2e/kwin/trixie_root.sh umount   take those mounts away again
# The root lives outside the checkout (QM_TRIXIE_ROOT, default /var/tmp/quillmark-trixie-root) so that
# a clean checkout reuses it; a file "ready" in it names the packages that are in, and a root whose list
# differs from the one here gets them installed. Needs root.
set -uo pipefail
ROOT=${QM_TRIXIE_ROOT:-/var/tmp/quillmark-trixie-root}
# xfce4-panel and xfconf: a panel with a StatusNotifierItem host for the tray cases; GNOME Shell 48 and
# gjs for the GNOME cases.
PACKAGES="kwin-wayland qdbus-qt6 xwayland xfce4-panel xfconf gnome-shell gnome-shell-common mutter-common gsettings-desktop-schemas dbus-x11 gjs"
BASE="xvfb,xdotool,x11-apps,x11-utils,imagemagick,dbus,dbus-daemon,procps,locales,ca-certificates"

mirror() {
    # the mirror apt already uses here, else Debian's own
    local uri
    uri=$(grep -hoE '^URIs: *http[^ ]*/debian/?$' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | sed 's/^URIs: *//')
    [ -n "$uri" ] || uri=$(grep -hoE '^deb +http[^ ]*/debian/? ' /etc/apt/sources.list 2>/dev/null | head -1 | awk '{print $2}')
    echo "${uri:-http://deb.debian.org/debian}"
}

mounted() { grep -q " $ROOT/$1 " /proc/mounts; }

do_mount() {
    mounted proc || mount -t proc proc "$ROOT/proc"
    mounted dev || mount --bind /dev "$ROOT/dev"
    mounted dev/pts || mount --bind /dev/pts "$ROOT/dev/pts"
    mounted sys || mount -t sysfs sys "$ROOT/sys"
    mounted tmp || mount -t tmpfs tmpfs "$ROOT/tmp"
}

# Whatever still runs inside the root (a server a case left behind) would keep its mounts busy.
stop_processes_inside() {
    local p root_of
    for p in /proc/[0-9]*; do
        root_of=$(readlink "$p/root" 2>/dev/null) || continue
        [ "$root_of" = "$ROOT" ] && kill "${p#/proc/}" 2>/dev/null
    done
    sleep 0.5
}

do_umount() {
    local m
    stop_processes_inside
    for m in tmp sys dev/pts dev proc; do
        mounted "$m" && { umount "$ROOT/$m" || umount -l "$ROOT/$m"; }
    done
    return 0
}

do_make() {
    [ "$(cat "$ROOT/ready" 2>/dev/null)" = "$PACKAGES" ] && return 0
    # Its unmount ends whatever runs in the root: one user at a time (a caller that holds the lock
    # already says so).
    if [ -z "${QM_TRIXIE_LOCK_HELD:-}" ]; then
        exec 9>"$ROOT.lock"
        flock 9
    fi
    command -v mmdebstrap >/dev/null || { echo "mmdebstrap is missing (scripts/setup-debian.sh installs it)"; return 1; }
    if [ ! -x "$ROOT/usr/bin/apt-get" ]; then
        rm -rf "$ROOT"
        mmdebstrap --variant=apt --include="$BASE" trixie "$ROOT" "$(mirror)" || return 1
    fi
    do_mount
    local status=0
    chroot "$ROOT" sh -c "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $PACKAGES" || status=1
    do_umount
    [ "$status" = 0 ] && echo "$PACKAGES" >"$ROOT/ready"
    return "$status"
}

case "${1:-make}" in
    make) do_make ;;
    mount) do_mount ;;
    umount) do_umount ;;
    *) echo "usage: $0 make|mount|umount" >&2; exit 2 ;;
esac
