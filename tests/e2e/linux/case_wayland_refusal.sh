#!/usr/bin/env bash
# Outside an X11 session the program refuses: in a Wayland session it says so in a box and on
# standard error (on standard error only when its autostart entry started it); without any X display
# on standard error only. Either way it ends with code 2.
. "$(dirname "$0")/lib.sh"
case_begin wayland_refusal
require "program present" install_app

XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 start_app wayland
box=$(wait_box "$QM_TITLE" 10)
check "in a Wayland session a box titled $QM_TITLE shows" [ -n "$box" ]
screenshot "$E2E_SHOTS/wayland-notice.png"
check "no tray icon is docked" bash -c "! E2E_TRAY_APP=wayland tray_icon_present 2>/dev/null"
[ -n "$box" ] && press_key_focused Return "$box"
rc=$(wait_app_exit wayland 10)
check "after OK it ends with exit code 2 (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
check "standard error says it needs an X11 session" grep -q 'needs an X11 session' "$E2E_DIR/logs/wayland.out"

# Started at logon by its autostart entry (the entry passes --autostart): nobody to read a box.
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0 run_app_bg logon "$QM_APP" --autostart
rc=$(wait_app_exit logon 10)
check "started at logon it ends with exit code 2 without a box (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
check "and says why on standard error" grep -q 'needs an X11 session' "$E2E_DIR/logs/logon.out"

DISPLAY= start_app nodisplay
rc=$(wait_app_exit nodisplay 10)
check "without an X display it ends with exit code 2 at once (got '${rc:-still running}')" [ "${rc:-x}" = 2 ]
check "and says why on standard error" grep -q 'no X11 display could be opened' "$E2E_DIR/logs/nodisplay.out"
check "nothing was written" [ ! -e "$HOME/Documents" ]

case_end
