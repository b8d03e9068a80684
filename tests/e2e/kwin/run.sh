#!/usr/bin/env bash
# The Linux edition on a Plasma Wayland session, end to end, in a nested KWin:
#   bash tests/e2e/kwin/run.sh host     KWin 5.27 of this Debian 12 and the program of build/linux
#   bash tests/e2e/kwin/run.sh trixie   KWin 6 in a Debian 13 root (trixie_root.sh), with the Debian
#                                       package of dist/ installed there as a user installs it
#   bash tests/e2e/kwin/run.sh other    another Wayland compositor (weston): the notice, exit code 2
# Installs what it needs (needs root). Prints PASS/FAIL lines and "N passed, M failed" last; logs in
# out/e2e-kwin-<mode>/.
set -uo pipefail
exec </dev/null
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
mode=${1:-host}
out=$root/out/e2e-kwin-$mode
rm -rf "$out"
mkdir -p "$out"

say_failed() {
    echo "FAIL: $mode: $1"
    echo "0 passed, 1 failed"
    exit 1
}

# need COMMAND... : every command is there (scripts/setup-debian.sh installs them).
need() {
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null || say_failed "$command is missing (run scripts/setup-debian.sh)"
    done
}

# A full-screen Wayland window of the linux build's tests: what lies beneath the marker.
click_target=$root/build/linux/tests/e2e/wayland/quillmark_click_target

run_host() {
    need kwin_wayland Xwayland qdbus xev dbus-send xfce4-panel
    local exe=${QM_EXE:-$root/build/linux/backends/linux/quillmark}
    [ -x "$exe" ] || say_failed "the Linux build is missing ($exe)"
    [ -x "$click_target" ] || say_failed "the linux build's click target is missing ($click_target)"
    local work
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-e2e-kwin.XXXXXX")
    # The installed kwin_wayland carries a file capability that a container refuses; a plain copy has
    # none, and keeps the name that its platform plugin looks for.
    mkdir -p "$work/kwin" "$work/bin/kwin"
    cp /usr/bin/kwin_wayland "$work/kwin/kwin_wayland"
    # A copy, so that a rebuild during the run cannot pull the program away; its script beside it.
    cp "$exe" "$work/bin/quillmark" && cp "$(dirname "$exe")/kwin/quillmark-reporter.js" "$work/bin/kwin/" ||
        say_failed "copying the program and its KWin script"
    cp "$click_target" "$work/bin/" || say_failed "copying the click target"
    KW_BIN=$work/kwin KW_WORK=$work QM_APP=$work/bin/quillmark QDBUS=$(command -v qdbus) \
        KW_CLICK_TARGET=$work/bin/quillmark_click_target bash "$here/cases.sh" 2>&1 | tee "$out/cases.log"
    local status=${PIPESTATUS[0]}
    cp "$work"/*.log "$work"/*.out "$out/" 2>/dev/null
    [ "${QM_E2E_KEEP:-0}" = 1 ] && echo "e2e: work folder kept: $work" || rm -rf "$work"
    return "$status"
}

run_other() {
    need weston
    local exe=${QM_EXE:-$root/build/linux/backends/linux/quillmark}
    [ -x "$exe" ] || say_failed "the Linux build is missing ($exe)"
    KW_LOGS=$out bash "$here/other_compositor.sh" "$exe" 2>&1 | tee "$out/cases.log"
    return "${PIPESTATUS[0]}"
}

run_trixie() {
    local rootfs=${QM_TRIXIE_ROOT:-/var/tmp/quillmark-trixie-root}
    local deb=${QM_DEB:-$root/dist/quillmark_1.20_amd64.deb}
    [ -f "$deb" ] || say_failed "the Debian package is missing ($deb; bash scripts/release.sh deb writes it)"
    [ -x "$click_target" ] || say_failed "the linux build's click target is missing ($click_target)"
    # One run in the root at a time: another run's unmount would end this one's processes.
    exec 9>"$rootfs.lock"
    flock 9
    QM_TRIXIE_LOCK_HELD=1 bash "$here/trixie_root.sh" make >"$out/root.log" 2>&1 || { tail -n 20 "$out/root.log"; say_failed "making the Debian 13 root"; }
    bash "$here/trixie_root.sh" mount || say_failed "mounting into the Debian 13 root"
    local status=1
    local inside=/tmp/quillmark-e2e-kwin
    mkdir -p "$rootfs$inside/kwin" "$rootfs$inside/tests"
    cp "$deb" "$rootfs$inside/quillmark.deb"
    cp "$click_target" "$rootfs$inside/"
    cp "$here/lib.sh" "$here/cases.sh" "$rootfs$inside/tests/"
    # The package as a user installs it; the lists may be empty in a root made earlier.
    if chroot "$rootfs" sh -c "DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=300 install --reinstall $inside/quillmark.deb ||
            { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get -y install --reinstall $inside/quillmark.deb; }" >"$out/apt.log" 2>&1; then
        cp "$rootfs/usr/bin/kwin_wayland" "$rootfs$inside/kwin/kwin_wayland"
        # A display number free outside the root as well.
        local first=60
        while [ -e "/tmp/.X$first-lock" ] || [ -e "/tmp/.X11-unix/X$first" ]; do first=$((first + 1)); done
        chroot "$rootfs" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root TERM=dumb KW_DISPLAY="$first" \
            KW_BIN=$inside/kwin KW_WORK=$inside QM_APP=/usr/bin/quillmark QDBUS=/usr/bin/qdbus6 \
            KW_CLICK_TARGET=$inside/quillmark_click_target bash "$inside/tests/cases.sh" 2>&1 | tee "$out/cases.log"
        status=${PIPESTATUS[0]}
        cp "$rootfs$inside"/*.log "$rootfs$inside"/*.out "$out/" 2>/dev/null
        chroot "$rootfs" sh -c "DEBIAN_FRONTEND=noninteractive apt-get -y remove quillmark" >>"$out/apt.log" 2>&1
    else
        tail -n 20 "$out/apt.log"
        echo "FAIL: trixie: the package installs in the Debian 13 root"
        echo "0 passed, 1 failed"
    fi
    rm -rf "${rootfs:?}$inside"
    bash "$here/trixie_root.sh" umount
    return "$status"
}

case "$mode" in
    host) run_host ;;
    trixie) run_trixie ;;
    other) run_other ;;
    *) echo "usage: $0 host|trixie|other" >&2; exit 2 ;;
esac
