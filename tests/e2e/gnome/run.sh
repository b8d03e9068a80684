#!/usr/bin/env bash
# The Linux edition on GNOME's Wayland session, end to end, in a nested GNOME Shell:
#   bash tests/e2e/gnome/run.sh host     GNOME Shell 43 of this Debian 12, the program of build/linux and
#                                        the extension built beside it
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
in_namespace() {
    unshare -n -m -- bash -c 'mount --make-rprivate / && mount -t tmpfs tmpfs /tmp && exec "$@"' in_namespace "$@"
}

run_host() {
    need gnome-shell gjs Xvfb xdotool xwd convert gdbus gsettings dbus-daemon xev unshare
    local exe=${QM_EXE:-$root/build/linux/backends/qt/quillmark}
    local share=$root/build/linux/backends/qt/gnome/share
    [ -x "$exe" ] || say_failed "the Linux build is missing ($exe)"
    [ -d "$share/gnome-shell/extensions" ] || say_failed "the built extension is missing ($share)"
    [ -x "$click_target" ] || say_failed "the linux build's click target is missing ($click_target)"
    local work
    # Outside /tmp, which the namespace replaces.
    work=$(mktemp -d /var/tmp/quillmark-e2e-gnome.XXXXXX)
    mkdir -p "$work/bin"
    # Copies, so that a rebuild during the run cannot pull them away.
    cp "$exe" "$click_target" "$work/bin/" && cp -r "$share" "$work/share" || say_failed "copying the program"
    in_namespace env KW_WORK="$work" QM_APP="$work/bin/quillmark" GN_SHARE="$work/share" \
        GN_UUID=quillmark-legacy@quillmark.example.org KW_CLICK_TARGET="$work/bin/quillmark_click_target" \
        bash "$here/cases.sh" 2>&1 | tee "$out/cases.log"
    local status=${PIPESTATUS[0]}
    cp "$work"/*.log "$work"/*.out "$out/" 2>/dev/null
    [ "${QM_E2E_KEEP:-0}" = 1 ] && echo "e2e: work folder kept: $work" || rm -rf "$work"
    return "$status"
}

case "$mode" in
    host) run_host ;;
    *) echo "usage: $0 host" >&2; exit 2 ;;
esac
