#!/usr/bin/env bash
# Builds the Linux edition (Qt 6 on X11) and runs it; scripts/run.sh linux comes here.
#
# With a working X display ($DISPLAY answers): the program runs on it until it is ended from its tray
# menu (終了). Without one: it runs on a virtual display with openbox and a tray (trayer), is shown at
# work (tray menu, settings window, the marker flashing on F2, version window), screenshots are saved
# in out/screenshots-linux/, and it is ended through its menu.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup-debian.sh

mkdir -p out/logs
echo "run: building the Linux edition (log: out/logs/run-build-linux.log)"
if ! { cmake --preset linux && cmake --build --preset linux -j2; } >out/logs/run-build-linux.log 2>&1; then
    tail -n 40 out/logs/run-build-linux.log
    echo "run: the build failed" >&2
    exit 1
fi
exe=$root/build/linux/backends/linux/quillmark

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "run: starting $exe on $DISPLAY; the icon is in the tray (right-click it for the menu, 終了 ends it)"
    status=0
    "$exe" || status=$?
    echo "run: the program ended with exit code $status"
    exit "$status"
fi

# No display: a virtual one with a window manager and a tray, a throw-away home, screenshots.
set +e
. tests/e2e/linux/lib.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-run-linux.XXXXXX")
shots=$root/out/screenshots-linux
finish() {
    trap - EXIT INT TERM
    kill_apps
    stop_display
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_init "$work"
rm -rf "$shots"
mkdir -p "$shots"
echo "run: no display; starting a virtual one with openbox and trayer"
start_display 1024x768x24 && start_desktop || exit 1
new_prefix demo
QM_APP=$exe
start_and_wait_tray app || { echo "run: the program did not dock its tray icon" >&2; exit 1; }
screenshot "$shots/01-started-tray-icon-only.png"

if menu=$(tray_open_menu 3); then
    screenshot "$shots/02-tray-menu.png"
    menu_choose "$menu" Escape
fi
pointer_off_tray
tray_click 1
if dialog=$(wait_for_window "$QM_SETTINGS_TITLE" 10); then
    sleep 0.5
    screenshot "$shots/03-settings-window.png"
    press_key_focused alt+F4 "$dialog"
    wait_window_gone "$QM_SETTINGS_TITLE" 5
fi

# Rest the pointer and hold the show key F2: the marker flashes beside the pointer.
xdotool mousemove 500 380
sleep 0.5
at() {
    while [ $(($(_e2e_ms) - t0)) -lt "$1" ]; do sleep 0.02; done
    screenshot "$2"
}
t0=$(_e2e_ms)
key_hold F2 300 &
at 250 "$shots/04-marker-red.png"
wait $!
at 750 "$shots/05-marker-green.png"
at 1250 "$shots/06-marker-blue.png"
convert "$shots/04-marker-red.png" -crop 120x120+470+350 +repage -scale 300% "$shots/07-marker-closeup.png" 2>/dev/null

if menu=$(tray_open_menu 3); then
    menu_choose "$menu" v
    if about=$(wait_for_window "$QM_ABOUT_TITLE" 5); then
        sleep 0.5
        screenshot "$shots/08-version-window.png"
        press_key_focused alt+F4 "$about"
    fi
fi

status=1
if menu=$(tray_open_menu 3); then
    menu_choose "$menu" e
    rc=$(wait_app_exit app 10) && status=$rc
fi
echo "run: the program ended through its menu (終了) with exit code ${rc:-none}"
echo "run: screenshots in $shots:"
ls -1 "$shots" | sed 's/^/  /'
exit "$status"
