#!/usr/bin/env bash
# On a Wayland session of another compositor (weston, headless) the program shows its notice, which
# names the desktops it works on, and ends with exit code 2; also when the desktop calls itself KDE but
# KWin is not on the session bus. Prints PASS/FAIL lines and "N passed, M failed" last.
#   bash tests/e2e/kwin/other_compositor.sh PROGRAM
# KW_LOGS names a folder that gets each run's output at the end.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/lib.sh"
QM_APP=${1:?the program}
KW_WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-e2e-other.XXXXXX")
export XDG_RUNTIME_DIR=$KW_WORK/run HOME=$KW_WORK/home
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"

n=$(free_display)
X=:$n
Xvfb "$X" -screen 0 1024x768x24 -nolisten tcp >"$KW_WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
bus_pid=${bus##*$'\n'}
export WAYLAND_DISPLAY=wayland-qm-other-$n
weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 >"$KW_WORK/weston.log" 2>&1 &
weston_pid=$!
finish() {
    kill_apps
    kill "$weston_pid" "$bus_pid" "$xvfb_pid" 2>/dev/null
    wait "$weston_pid" "$xvfb_pid" 2>/dev/null
    # What each run printed, for a look after a failure.
    [ -n "${KW_LOGS:-}" ] && cp "$KW_WORK"/*.out "$KW_WORK"/*.log "$KW_LOGS/" 2>/dev/null
    rm -rf "$KW_WORK"
}
trap finish EXIT

# run NAME DESKTOP [ARGS...] : the program in the weston session, its boxes on the Xvfb display.
run() {
    local name=$1 desktop=$2
    shift 2
    launch "$name" env DISPLAY="$X" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP="$desktop" LANG=ja_JP.UTF-8 \
        LC_ALL=ja_JP.UTF-8 "$QM_APP" "$@"
}
notice_box() { DISPLAY=$X xdotool search --name '^クイルマーク$' 2>/dev/null | head -1; }
answer_box() {
    local box
    box=$(notice_box)
    [ -n "$box" ] && DISPLAY=$X xdotool windowactivate --sync "$box" key Return 2>/dev/null ||
        DISPLAY=$X xdotool windowfocus "$box" key Return
}

case_begin other_compositor
check "weston runs headless" wait_until 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

run started weston
check "started by the user it shows its notice" wait_until 10 bash -c "DISPLAY=$X xdotool search --name '^クイルマーク\$' | grep -q ."
answer_box
rc=$(app_exit_code started 10)
check "after OK it ends with exit code 2 (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
check "standard error names the desktops it works on" grep -q 'needs an X11 session or a GNOME or KDE Plasma Wayland session' "$KW_WORK/started.out"

run logon weston --autostart
rc=$(app_exit_code logon 10)
check "started at logon it ends with exit code 2 without a box (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
check "and says why on standard error" grep -q 'this is another Wayland session' "$KW_WORK/logon.out"

run nokwin KDE
check "calling itself KDE without KWin on the bus: the notice" wait_until 10 bash -c "DISPLAY=$X xdotool search --name '^クイルマーク\$' | grep -q ."
answer_box
rc=$(app_exit_code nokwin 10)
check "and exit code 2 (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
check "standard error says KWin does not answer" grep -q 'KWin does not answer' "$KW_WORK/nokwin.out"

echo "$KW_PASSED passed, $KW_FAILED failed"
[ "$KW_FAILED" = 0 ]
