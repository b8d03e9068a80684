#!/usr/bin/env bash
# The settings dialog: its size and colours, OK writes the four entries in order, two keys alike are
# refused, and closing with unsaved changes asks whether to save.
. "$(dirname "$0")/lib.sh"
case_begin settings_dialog
require "program present" install_app
require "starts and docks its icon" start_and_wait_tray app

open_dialog() {
    pointer_off_tray
    tray_click 1
    dialog=$(wait_for_window "$QM_SETTINGS_TITLE" 5) || return 1
    read -r dx dy dw dh <<<"$(window_geometry "$dialog")"
    sleep 0.3
}
# click_in X Y : a click at a point of the dialog's client area.
click_in() { xdotool mousemove $((dx + $1)) $((dy + $2)) click 1 && sleep 0.2; }

require "a left click on the icon opens the dialog" open_dialog
screenshot "$E2E_SHOTS/dialog.png"
check "the client area is 398x461 as designed (got ${dw}x${dh})" [ "${dw}x${dh}" = 398x461 ]
colours() {
    local shot=$E2E_SHOTS/dialog.png bg label
    bg=$(screenshot_pixel $((dx + 200)) $((dy + 408)) "$shot")
    label=$(screenshot_pixel $((dx + 293)) $((dy + 14)) "$shot")
    [ "$bg" = 255,251,240 ] && [ "$label" = 0,255,0 ] || { echo "background $bg, time label $label"; return 1; }
}
check "cream background and the lime time label" colours
centred() {
    local cx=$((dx + dw / 2)) cy=$((dy + dh / 2))
    [ $((cx - 512)) -ge -20 ] && [ $((cx - 512)) -le 20 ] && [ $((cy - 384)) -ge -30 ] && [ $((cy - 384)) -le 30 ] ||
        { echo "centre at $cx,$cy"; return 1; }
}
check "the dialog opens in the middle of the screen" centred

# The slider has the focus first: End moves it to 600 s. F5 in the show-key group (column 2, row 2).
xdotool key End
click_in 112 128
click_in 124 436   # OK
check "OK closes the dialog" wait_window_gone "$QM_SETTINGS_TITLE" 5
order() {
    local got
    got=$(tr -d '\r' <"$(qm_settings_file)" | grep -v '^$' | tr '\n' '|')
    [ "$got" = "[TimeTenmetu]|Time=600|[KeyTenmetu]|Key=4|[GetLength]|ONKey=2|OFFKey=3|" ] || { echo "Settei.ini: $got"; return 1; }
}
check "OK writes Time, Key, ONKey and OFFKey in this order" order

require "the dialog opens again" open_dialog
click_in 24 150    # F3 in the show-key group: the same key as measuring on
click_in 124 436
box=$(wait_box "$QM_TITLE" 5)
check "two keys alike: OK shows a box titled $QM_TITLE" [ -n "$box" ]
screenshot "$E2E_SHOTS/duplicate-keys.png"
[ -n "$box" ] && press_key_focused Return "$box"
check "the box closes with Return" wait_box_gone "$QM_TITLE" 5
check "the dialog stays open" wait_for_window "$QM_SETTINGS_TITLE" 2
check "Settei.ini still holds Key=4" wait_settings KeyTenmetu Key 4 1

# Closing with the change unsaved asks; No leaves the file as it was.
press_key_focused alt+F4 "$dialog"
question=$(wait_box "確認" 5)
check "closing with unsaved changes asks, in a box titled 確認" [ -n "$question" ]
screenshot "$E2E_SHOTS/close-question.png"
[ -n "$question" ] && press_key_focused alt+n "$question"
check "No closes the dialog" wait_window_gone "$QM_SETTINGS_TITLE" 5
check "No keeps Key=4" wait_settings KeyTenmetu Key 4 1

require "the dialog opens a third time" open_dialog
click_in 200 150   # F9
press_key_focused alt+F4 "$dialog"
question=$(wait_box "確認" 5)
[ -n "$question" ] && press_key_focused Return "$question"
check "Return on the question (はい is the default) saves: Key=8" wait_settings KeyTenmetu Key 8 5
check "and closes the dialog" wait_window_gone "$QM_SETTINGS_TITLE" 5

case_end
