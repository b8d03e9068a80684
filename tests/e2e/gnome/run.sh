#!/usr/bin/env bash
# The Linux edition on GNOME's Wayland session, end to end, in a nested GNOME Shell:
#   bash tests/e2e/gnome/run.sh host     GNOME Shell 43 of this Debian 12, the program of build/linux and
#                                        the extension built beside it
#   bash tests/e2e/gnome/run.sh trixie   GNOME Shell 48 in the Debian 13 root (../kwin/trixie_root.sh), with
#                                        the Debian package of dist/ installed there as a user installs it
# Needs root (a private mount and network namespace keeps the shell's Xwayland, which always takes the
# lowest display numbers, apart from other runs). Prints PASS/FAIL lines and "N passed, M failed"
# last; logs in out/e2e-gnome-<mode>/.
set -uo pipefail
exec </dev/null
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
mode=${1:-host}
out=$root/out/e2e-gnome-$mode
rm -rf "$out"
mkdir -p "$out"

say_failed() {
    echo "FAIL: gnome $mode: $1"
    echo "0 passed, 1 failed"
    exit 1
}

need() {
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null || say_failed "$command is missing (run scripts/setup-debian.sh)"
    done
}

click_target=$root/build/linux/tests/e2e/wayland/quillmark_click_target

# in_namespace COMMAND... : runs it with a /tmp and a network of its own (X sockets, abstract ones too).
# A checkout that lies under /tmp is bound back into the new /tmp, so that the cases can still be read.
in_namespace() {
    unshare -n -m -- bash -c '
        mount --make-rprivate / || exit 1
        root=$1 outer=/run/quillmark-e2e-gnome-outer-tmp
        shift
        case $root in /tmp/*) mkdir -p "$outer" && mount --bind /tmp "$outer" || exit 1 ;; esac
        mount -t tmpfs tmpfs /tmp || exit 1
        case $root in /tmp/*) mkdir -p "$root" && mount --bind "$outer${root#/tmp}" "$root" || exit 1 ;; esac
        exec "$@"' in_namespace "$root" "$@"
}

run_host() {
    need gnome-shell gjs Xvfb xdotool xwd convert gdbus gsettings dbus-daemon xev unshare
    local exe=${QM_EXE:-$root/build/linux/backends/linux/quillmark}
    local share=$root/build/linux/backends/linux/helper/gnome/share
    [ -x "$exe" ] || say_failed "the Linux build is missing ($exe)"
    [ -d "$share/gnome-shell/extensions" ] || say_failed "the built extension is missing ($share)"
    [ -x "$click_target" ] || say_failed "the linux build's click target is missing ($click_target)"
    local work
    # Outside /tmp, which the namespace replaces.
    work=$(mktemp -d /var/tmp/quillmark-e2e-gnome.XXXXXX)
    mkdir -p "$work/bin"
    # Copies, so that a rebuild during the run cannot pull them away.
    cp "$exe" "$click_target" "$work/bin/" && cp -r "$share" "$work/share" || say_failed "copying the program"
    # The program's icon in the icon theme, as the package installs it: the top bar shows it.
    local icon
    for icon in $(find "$root/backends" -path '*/icons/*x*/quillmark.png'); do
        mkdir -p "$work/share/icons/hicolor/$(basename "$(dirname "$icon")")/apps"
        cp "$icon" "$work/share/icons/hicolor/$(basename "$(dirname "$icon")")/apps/"
    done
    in_namespace env KW_WORK="$work" QM_APP="$work/bin/quillmark" GN_SHARE="$work/share" \
        GN_UUID=quillmark-legacy@quillmark.example.org KW_CLICK_TARGET="$work/bin/quillmark_click_target" \
        bash "$here/cases.sh" 2>&1 | tee "$out/cases.log"
    local status=${PIPESTATUS[0]}
    cp "$work"/*.log "$work"/*.out "$out/" 2>/dev/null
    [ "${QM_E2E_KEEP:-0}" = 1 ] && echo "e2e: work folder kept: $work" || rm -rf "$work"
    return "$status"
}

run_trixie() {
    local rootfs=${QM_TRIXIE_ROOT:-/var/tmp/quillmark-trixie-root}
    local deb=${QM_DEB:-$root/dist/quillmark_1.20_amd64.deb}
    [ -f "$deb" ] || say_failed "the Debian package is missing ($deb; bash scripts/release.sh deb writes it)"
    [ -x "$click_target" ] || say_failed "the linux build's click target is missing ($click_target)"
    # One run in the root at a time: another run's unmount would end this one's processes.
    exec 9>"$rootfs.lock"
    flock 9
    QM_TRIXIE_LOCK_HELD=1 bash "$here/../kwin/trixie_root.sh" make >"$out/root.log" 2>&1 ||
        { tail -n 20 "$out/root.log"; say_failed "making the Debian 13 root"; }
    bash "$here/../kwin/trixie_root.sh" mount || say_failed "mounting into the Debian 13 root"
    local status=1
    local inside=/var/tmp/quillmark-e2e-gnome
    rm -rf "${rootfs:?}$inside"
    mkdir -p "$rootfs$inside/tests"
    cp "$deb" "$rootfs$inside/quillmark.deb"
    cp "$click_target" "$rootfs$inside/"
    cp "$here/../kwin/lib.sh" "$rootfs$inside/tests/kwin-lib.sh"
    cp "$here/lib.sh" "$here/cases.sh" "$rootfs$inside/tests/"
    if chroot "$rootfs" sh -c "DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=300 install --reinstall $inside/quillmark.deb ||
            { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get -y install --reinstall $inside/quillmark.deb; }" >"$out/apt.log" 2>&1; then
        # The root's /tmp of the namespace's own: the shell's Xwayland takes :0 and :1 there.
        unshare -n -m -- bash -c 'mount --make-rprivate / && mount -t tmpfs tmpfs "$1/tmp" && shift && exec chroot "$@"' \
            in_namespace "$rootfs" "$rootfs" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root TERM=dumb \
            KW_WORK=$inside QM_APP=/usr/bin/quillmark GN_SHARE=/usr/share GN_UUID=quillmark@quillmark.example.org \
            GN_KWIN_LIB=$inside/tests/kwin-lib.sh KW_CLICK_TARGET=$inside/quillmark_click_target \
            bash "$inside/tests/cases.sh" 2>&1 | tee "$out/cases.log"
        status=${PIPESTATUS[0]}
        cp "$rootfs$inside"/*.log "$rootfs$inside"/*.out "$out/" 2>/dev/null
        chroot "$rootfs" sh -c "DEBIAN_FRONTEND=noninteractive apt-get -y remove quillmark" >>"$out/apt.log" 2>&1
    else
        tail -n 20 "$out/apt.log"
        echo "FAIL: gnome trixie: the package installs in the Debian 13 root"
        echo "0 passed, 1 failed"
    fi
    rm -rf "${rootfs:?}$inside"
    bash "$here/../kwin/trixie_root.sh" umount
    return "$status"
}

case "$mode" in
    host) run_host ;;
    trixie) run_trixie ;;
    *) echo "usage: $0 host|trixie" >&2; exit 2 ;;
esac
