#!/usr/bin/env bash
# The program in a whole XFCE session, as a user there meets it: the icon in the panel's notification
# area, its menu (drawn by the panel) with a toggle written to Settei.ini in the session's documents
# folder, the settings dialog, the idle flash also after the pointer's shape changed while it rested,
# the key flash, no sign-up with the session manager, and 終了(&E).
. "$(dirname "$0")/lib.sh"
case_begin session
require "program present" install_app

# The marker is 50x50 at pointer + 10: its centre is at pointer + 35.
write_settings '[TimeTenmetu]\r\nTime=0\r\n'
check "Settei.ini lives in the session's documents folder (~/ドキュメント)" \
    [ "$(qm_settings_file)" = "$HOME/ドキュメント/ユウナギ堂/QuillmarkData/Settei.ini" ]
require "starts with Time=0 and shows its icon in the panel's notification area" start_and_wait_tray app
screenshot "$E2E_SHOTS/panel.png"

# Qt would sign the program up with the session manager, which would then start it again with a
# saved session; the session manager's own list and the client leader's SM_CLIENT_ID tell.
session_clients() {
    local c
    for c in $(gdbus call --session --dest org.xfce.SessionManager --object-path /org/xfce/SessionManager \
        --method org.xfce.Session.Manager.ListClients | grep -o "/org/xfce/SessionClients/[A-Za-z0-9_]*"); do
        gdbus call --session --dest org.xfce.SessionManager --object-path "$c" \
            --method org.xfce.Session.Client.GetSmProperties "['Program']" 2>/dev/null
    done
}
not_registered() {
    local leader id clients
    clients=$(session_clients)
    echo "$clients" | grep -q xfce4-panel || { echo "the session manager lists no panel: $clients"; return 1; }
    echo "$clients" | grep -F "$QM_APP" && { echo "the session manager lists the program"; return 1; }
    for w in $(app_windows app); do
        leader=$(xprop -id "$w" WM_CLIENT_LEADER 2>/dev/null | awk '/window id/ { print $NF }')
        [ -n "$leader" ] || continue
        id=$(xprop -id "$leader" SM_CLIENT_ID 2>/dev/null)
        case "$id" in *'= "'*) echo "client leader $leader: $id"; return 1 ;; esac
        return 0
    done
    echo "no window of the program names a client leader"
    return 1
}
check "no session-manager registration (no client in xfce4-session, no SM_CLIENT_ID)" not_registered

xdotool mousemove 400 300
check "resting pointer (Time=0): the marker flashes beside it" wait_flash_colour 435 335 3000

marker_shown_at() {
    local w g
    w=$(find_window_by_title Form2 | head -1)
    [ -n "$w" ] || { echo "the marker window is not mapped"; return 1; }
    g=$(window_geometry "$w")
    [ "$g" = "$1 $2 50 50" ] || { echo "marker at $g"; return 1; }
}
# What a busy cursor does when the user starts an application: the themed watch (animated) and back.
xsetroot -cursor_name watch
sleep 0.5
xsetroot -cursor_name left_ptr
sleep 0.5
xdotool mousemove 600 400
check "after the pointer's shape changed while it rested, the flash shows at the next rest" \
    wait_flash_colour 635 435 3000
check "the marker window is mapped at pointer + 10" marker_shown_at 610 410
screenshot "$E2E_SHOTS/after-shape-change.png"

# The panel draws the program's menu; T chooses the idle flash item.
pointer_off_tray
menu=$(tray_open_menu 3)
require "a right click on the icon opens a menu" [ -n "$menu" ]
screenshot "$E2E_SHOTS/menu.png"
check "it is the program's menu: seven items, the idle and key flashes checked" menu_marks_are 0011000
menu_choose "$menu" t
check "T clears the idle flash: [TimeTenmetu] Enable=0" wait_settings TimeTenmetu Enable 0 5

xdotool mousemove 300 500
sleep 1
not_flashing() { [ "$(screenshot_pixel 335 535)" = 0,0,0 ] || { echo "pixel $(screenshot_pixel 335 535)"; return 1; }; }
check "with the idle flash off nothing flashes at rest" not_flashing
key_hold F2 400 &
check "holding F2 with the pointer resting starts the flash" wait_flash_colour 335 535 1500
wait $!

pointer_off_tray
tray_click 1
check "a left click on the icon opens the settings dialog" wait_for_window "$QM_SETTINGS_TITLE" 5
screenshot "$E2E_SHOTS/dialog.png"
press_key_focused alt+F4 "$(find_window_by_title "$QM_SETTINGS_TITLE" | head -1)"
check "Alt+F4 closes the unchanged dialog" wait_window_gone "$QM_SETTINGS_TITLE" 5

pointer_off_tray
menu=$(tray_open_menu 3)
check "the menu opened again shows the idle flash unchecked" menu_marks_are 0001000
menu_choose "$menu" e
ended() {
    local rc
    rc=$(wait_app_exit app 10) || return 1
    [ "$rc" = 0 ] || { echo "exit code $rc"; return 1; }
}
check "終了(&E) ends the program with exit code 0" ended
icon_gone() {
    local i
    for i in $(seq 1 50); do tray_icon_present || return 0; sleep 0.1; done
    echo "the icon is still in the panel"
    return 1
}
check "the icon leaves the panel" icon_gone
case_end
