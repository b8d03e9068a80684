#!/usr/bin/env bash
# Start-up: only the tray icon shows and nothing is written; a second start shows its notice and
# ends with 0 while the first runs on; the end through "終了(&E)" with code 0 and the icon gone.
. "$(dirname "$0")/lib.sh"
case_begin startup
require "program present" install_app

require "starts and docks its icon in the tray" start_and_wait_tray app
sleep 1.5
shot=$E2E_SHOTS/after-start.png
screenshot "$shot"

nothing_visible() {
    local n
    # the panel of trayer sits at the top right, 120x32
    n=$(region_nonblack "$shot" "904,0 1023,31")
    [ "$n" = 0 ] || { echo "$n non-black pixels outside the tray panel ($shot)"; return 1; }
}
check "nothing but the tray panel is on the screen" nothing_visible

no_titled_window() {
    local w names=""
    for w in $(app_windows app --onlyvisible); do
        names+="$(xdotool getwindowname "$w")|"
    done
    [ "$names" = "quillmark|" ] || { echo "visible windows: $names"; return 1; }
}
check "its only visible window is the tray icon" no_titled_window

no_data_written() {
    [ ! -e "$HOME/Documents/ユウナギ堂" ] || { find "$HOME/Documents"; return 1; }
}
check "no ユウナギ堂 folder after the start" no_data_written

start_app app2
if box=$(wait_box "$QM_TITLE" 10); then
    pass "a second start shows a box titled $QM_TITLE"
    screenshot "$E2E_SHOTS/second-start-notice.png"
    box_size() {
        local g
        g=$(window_geometry "$box") || return 1
        read -r _ _ w h <<<"$g"
        # three lines of text beside the information icon, one OK button
        [ "$h" -ge 70 ] && [ "$w" -ge 200 ] || { echo "box geometry $g"; return 1; }
    }
    check "the notice box is large enough for three lines" box_size
    press_key_focused Return "$box"
    rc=$(wait_app_exit app2 10)
    check "the second copy ends with exit code 0 after Return (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
else
    fail "a second start shows a box titled $QM_TITLE"
fi
check "the first copy still runs" app_running app
check "the first copy's icon is still docked" tray_icon_present
check "still nothing written after the second start" no_data_written

if menu=$(tray_open_menu 3); then
    screenshot "$E2E_SHOTS/menu-before-end.png"
    menu_choose "$menu" e
    rc=$(wait_app_exit app 10)
    check "終了(&E) ends the program with exit code 0 (got '${rc:-still running}')" [ "${rc:-x}" = 0 ]
    icon_gone() { ! tray_icon_present 2>/dev/null; }
    check "the tray icon has gone" icon_gone
else
    fail "the tray menu opens"
fi

# The show key F3 (index 2) clashes with the default measuring on key: the start writes ONKey=1,
# in place, keeping CR LF.
write_settings '[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nONKey=4\r\n'
require "starts with a prepared Settei.ini" start_and_wait_tray app3
check "Settei.ini holds ONKey=1 after the start" wait_settings GetLength ONKey 1 5
crlf_kept() {
    local lines crlf
    lines=$(wc -l <"$(qm_settings_file)")
    crlf=$(grep -c $'\r$' "$(qm_settings_file)")
    [ "$lines" = "$crlf" ] && [ "$(grep -ci '^ONKey=' "$(qm_settings_file)")" = 1 ] ||
        { od -c "$(qm_settings_file)" | head; return 1; }
}
check "the ONKey line was replaced in place and every line ends in CR LF" crlf_kept

case_end
