#!/usr/bin/env bash
# Builds Quillmark for Windows (x86_64) and runs it under Wine.
#
# With a working X display ($DISPLAY answers): the program runs on it, in a Wine prefix of its own
# (~/.local/share/quillmark-wine), until it is ended from its tray menu (終了).
# Without one: it runs on a virtual display, is shown working (tray menu, settings window, the marker
# flashing on F2, version window), screenshots are saved in out/screenshots/, and it is ended
# through its menu.
#
#   bash scripts/run.sh linux   the Linux edition instead (Qt 6 on X11; see scripts/run-linux.sh)
set -euo pipefail

if [ "${1:-}" = linux ]; then exec bash "$(dirname "${BASH_SOURCE[0]}")/run-linux.sh"; fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup-debian.sh

mkdir -p out/logs
echo "run: building the Windows x86_64 program (log: out/logs/run-build-win64.log)"
if ! { cmake --preset win64 && cmake --build --preset win64; } >out/logs/run-build-win64.log 2>&1; then
    tail -n 40 out/logs/run-build-win64.log
    echo "run: the build failed" >&2
    exit 1
fi
exe=build/win64/backends/win32/Quillmark.exe
[ -f "$exe" ] || exe=$(find build/win64/backends/win32 -maxdepth 1 -iname '*.exe' | head -1)
[ -n "$exe" ] && [ -f "$exe" ] || { echo "run: no executable under build/win64/backends/win32" >&2; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

wine64=/usr/lib/wine/wine64   # /usr/bin/wine would pick the 32-bit loader, which cannot run here
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all WINEARCH=win64
# No Mono/Gecko prompts, nothing written to the desktop or menus, no debugger hanging on a crash.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe=d"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8   # Japanese Windows: code page 932

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    export WINEPREFIX=${QM_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/quillmark-wine}
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "run: making the Wine prefix $WINEPREFIX (once, about 15 s)"
        mkdir -p "$WINEPREFIX"
        "$wine64" wineboot -i >out/logs/run-wineboot.log 2>&1
        reg=$WINEPREFIX/quillmark-overrides.reg
        printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\r\n"winemenubuilder.exe"=""\r\n"winedbg.exe"=""\r\n"mscoree"=""\r\n"mshtml"=""\r\n' >"$reg"
        "$wine64" regedit /S "$reg" >>out/logs/run-wineboot.log 2>&1
        "$wineserver" -w
    fi
    echo "run: starting $exe on $DISPLAY; the icon is in the tray (right-click it for the menu, 終了 ends it)"
    status=0
    "$wine64" "$exe" || status=$?
    echo "run: the program ended with exit code $status"
    exit "$status"
fi

# No display: a virtual one, a throw-away prefix, and screenshots of the program at work.
set +e
. tests/e2e/lib.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-run.XXXXXX")
shots=$root/out/screenshots
finish() {
    trap - EXIT INT TERM
    kill_apps
    remove_prefix 2>/dev/null
    [ -n "${E2E_TEMPLATE:-}" ] && WINEPREFIX=$E2E_TEMPLATE "$wineserver" -k 2>/dev/null
    stop_display
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_init "$work"
export E2E_APP_CLASS QM_EXE=$exe
E2E_APP_CLASS=$(basename "$exe")
rm -rf "$shots"
mkdir -p "$shots"
echo "run: no display; starting a virtual one and a sandboxed Wine prefix (about 20 s)"
start_display || exit 1
new_prefix demo || exit 1
install_app || exit 1
xdotool mousemove 640 400
start_and_wait_tray app || { echo "run: the program did not show its tray icon" >&2; exit 1; }
sleep 1
screenshot "$shots/01-started-tray-icon-only.png"

if menu=$(tray_open_menu 3 0); then
    sleep 0.5
    screenshot "$shots/02-tray-menu.png"
    menu_choose "$menu" Escape
    sleep 0.3
else
    echo "run: the tray menu did not open" >&2
fi

tray_click 1 0
if dialog=$(wait_for_window "$QM_SETTINGS_TITLE" 10); then
    sleep 0.5
    screenshot "$shots/03-settings-window.png"
    press_key_focused alt+F4 "$dialog"
    wait_window_gone "$QM_SETTINGS_TITLE" 5 || true
else
    echo "run: the settings window did not open" >&2
fi

# Rest the pointer and hold the show key F2: the marker flashes beside the pointer.
xdotool mousemove 640 400
sleep 0.5
# at MS FILE: a screenshot MS after the key went down (red to 0.5 s, green to 1 s, blue to 1.5 s)
at() {
    while [ $(($(_e2e_ms) - t0)) -lt "$1" ]; do sleep 0.02; done
    screenshot "$2"
}
t0=$(_e2e_ms)
key_hold F2 300 &
holder=$!
at 300 "$shots/04-marker-red.png"
wait "$holder"
at 850 "$shots/05-marker-green.png"
at 1280 "$shots/06-marker-blue.png"
convert "$shots/04-marker-red.png" -crop 160x160+580+340 +repage \
    -stroke white -draw 'line 55,60 65,60' -draw 'line 60,55 60,65' -scale 300% "$shots/07-marker-closeup.png" 2>/dev/null || true

if menu=$(tray_open_menu 3 0); then
    menu_choose "$menu" v
    if wait_for_window "$QM_ABOUT_TITLE" 5 >/dev/null; then
        sleep 0.5
        screenshot "$shots/08-version-window.png"
        press_key_focused alt+F4 "$(wait_for_window "$QM_ABOUT_TITLE" 1)" || true
    fi
fi

status=1
if menu=$(tray_open_menu 3 0); then
    menu_choose "$menu" e
    rc=$(wait_app_exit app 10) && status=$rc
fi
echo "run: the program ended through its menu (終了) with exit code ${rc:-none}"
echo "run: screenshots in $shots:"
ls -1 "$shots" | sed 's/^/  /'
exit "$status"
